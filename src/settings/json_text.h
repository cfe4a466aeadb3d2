#pragma once

#include "settings_record.h"

#include <string>

namespace nowstrip {

// The settings file's exact byte form: one line, ", " and ": " as separators, pure ASCII with
// \uXXXX escapes, reals in their shortest round-trip form ("1.0", "1e-05", "1e+16", "-0.0").
std::string to_json_text(const SettingsRecord& value);

// The shortest text that reads back as the same double, in the form described above.
std::string format_real(double value);

} // namespace nowstrip
