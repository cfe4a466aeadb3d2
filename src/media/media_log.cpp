/*
 * Defines the one media_log category that its users share.
 */
#include "media_log.h"

namespace nowstrip {

Q_LOGGING_CATEGORY(media_log, "nowstrip.media", QtWarningMsg)

} // namespace nowstrip
