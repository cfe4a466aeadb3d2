#pragma once

#include <QLoggingCategory>

namespace nowstrip {

// "nowstrip.media": media sessions that cannot be reached on this system. Warnings by default.
Q_DECLARE_LOGGING_CATEGORY(media_log)

} // namespace nowstrip
