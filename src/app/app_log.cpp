/*
 * Defines the logging category, with messages below warning level off by default.
 */
#include "app_log.h"

namespace nowstrip {

Q_LOGGING_CATEGORY(app_log, "nowstrip.app", QtWarningMsg)

} // namespace nowstrip
