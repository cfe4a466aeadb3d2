#pragma once

#include <QLoggingCategory>

namespace nowstrip {

// "nowstrip.customise": a font in the fonts folder that cannot be used. Warnings by default.
Q_DECLARE_LOGGING_CATEGORY(customise_log)

} // namespace nowstrip
