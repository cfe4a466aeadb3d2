#pragma once

#include <QLoggingCategory>

namespace nowstrip {

// "nowstrip.settings": a settings file that cannot be used or saved. Warnings by default.
Q_DECLARE_LOGGING_CATEGORY(settings_log)

} // namespace nowstrip
