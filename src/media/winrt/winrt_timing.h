#pragma once

#include <chrono>

namespace nowstrip {

// The mirror's pace. Events keep it current; the safety net only catches what events miss.
struct WinrtTiming {
    // After a manager request that failed, the next one this much later (as the poller does on
    // Linux): soon enough for a service that was slow at sign-in, calm enough to cost nothing.
    std::chrono::milliseconds manager_retry{2000};
    // Longest wait for the manager: a slow service still gets its answer in, one that lost the
    // request is asked again.
    std::chrono::milliseconds manager_limit{10000};
    // How often the safety net looks for sessions to read again.
    std::chrono::milliseconds resync_check{2000};
    // A session is read again when its last full read is this old, whatever its events said, and
    // the sessions are listed again as often: a missed event shows within resync_age plus
    // resync_check. A session whose last read failed is read again at the next look.
    std::chrono::milliseconds resync_age{10000};
    // After a listing that brings new sessions, how long the view waits for their first reads
    // before it shows them, read or not.
    std::chrono::milliseconds settle{750};
};

} // namespace nowstrip
