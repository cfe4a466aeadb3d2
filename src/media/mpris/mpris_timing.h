#pragma once

#include <chrono>

namespace nowstrip {

// The mirror's safety net. Signals keep it current; these only catch what signals miss.
struct MprisTiming {
    // How often the mirror looks for players to read again.
    std::chrono::milliseconds resync_check{5000};
    // A player is read again when its last good read is this old, whatever it signalled (covers
    // players that never signal); the names are listed again as often. A player whose last read
    // failed is read again at the next look, never sooner.
    std::chrono::milliseconds resync_age{30000};
    // How often a lost bus is looked for and reconnected.
    std::chrono::milliseconds health_check{1000};
    // Longest wait for a reply, as long as D-Bus's own default: nothing waits on these calls, and
    // a slow player's late answer still counts.
    std::chrono::milliseconds read_limit{25000};
    // After connecting, how long the players found have to answer before a player that has not
    // is shown as failed and managers are handed out without waiting for it.
    std::chrono::milliseconds settle{750};
};

} // namespace nowstrip
