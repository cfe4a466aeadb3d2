#pragma once

#include <QLoggingCategory>

namespace nowstrip {

// "nowstrip.app": what keeps the strip from being one per settings file or from being heard by a
// screen reader. Warnings by default.
Q_DECLARE_LOGGING_CATEGORY(app_log)

} // namespace nowstrip
