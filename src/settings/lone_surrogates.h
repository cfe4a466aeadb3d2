#pragma once

#include "settings_record.h"

#include <string>

namespace nowstrip {

// The JSON reader refuses an escaped surrogate that is not half of a pair ("\ud800"), which a
// well-formed file may hold. Such a surrogate is kept as its three-byte generalized UTF-8 form, and
// the writer turns that back into the same escape.

// Rewrites the JSON text so that every lone surrogate escape becomes a stand-in the reader accepts.
std::string shield_lone_surrogates(const std::string& json);

// Turns the stand-ins in every text and key of a parsed value back into lone surrogates.
void restore_lone_surrogates(SettingsRecord& value);

} // namespace nowstrip
