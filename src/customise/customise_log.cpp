/*
 * Defines the logging category that customise_log() hands out at run time.
 */
#include "customise_log.h"

namespace nowstrip {

Q_LOGGING_CATEGORY(customise_log, "nowstrip.customise", QtWarningMsg)

} // namespace nowstrip
