#pragma once

#include <winstring.h>

#include <string>

namespace nowstrip {

// The UTF-8 form of a runtime string; a null HSTRING is the empty string. Takes ownership of the
// string and deletes it.
std::string take_utf8(HSTRING text);

} // namespace nowstrip
