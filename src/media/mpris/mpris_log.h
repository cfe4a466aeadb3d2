#pragma once

#include <QLoggingCategory>

namespace nowstrip {

// "nowstrip.mpris": the session bus lost and found again. Warnings by default.
Q_DECLARE_LOGGING_CATEGORY(mpris_log)

} // namespace nowstrip
