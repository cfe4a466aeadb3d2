/*
 * Defines the one mpris_log category that its users share.
 */
#include "mpris_log.h"

namespace nowstrip {

Q_LOGGING_CATEGORY(mpris_log, "nowstrip.mpris", QtWarningMsg)

} // namespace nowstrip
