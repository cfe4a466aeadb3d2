#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace nowstrip {

// Who a session is, by what the platform says of it rather than by the object a listing hands
// out: its application, and which of that application's sessions it is (in the listing's order,
// of how many), so a change in their number makes them all new. A session whose application could
// not be read is known by its object alone.
struct WinrtSessionKey {
    std::string app_id;
    std::uint32_t nth = 0;
    std::uint32_t of = 0;
    std::uintptr_t object = 0;

    auto operator<=>(const WinrtSessionKey&) const = default;
};

} // namespace nowstrip
