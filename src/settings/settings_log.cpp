/*
 * Defines the settings log category, which by default drops messages below warning level.
 */
#include "settings_log.h"

namespace nowstrip {

Q_LOGGING_CATEGORY(settings_log, "nowstrip.settings", QtWarningMsg)

} // namespace nowstrip
