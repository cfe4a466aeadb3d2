#pragma once

#include "media_service.h"
#include "winrt_session_state.h"
#include "winrt_timing.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace nowstrip {

// The mirror's bookkeeping, apart from the sessions it keeps: when it next asks for the manager,
// lists the sessions and looks again (the safety net), whether it has news for the view, and what
// the view says of the listing. Times are ms on the mirror's clock. Used on the mirror thread
// alone.
class WinrtMirrorBookkeeping {
public:
    explicit WinrtMirrorBookkeeping(WinrtTiming timing);

    std::int64_t now() const;

    // Whether the manager is to be asked for now (while there is none).
    bool request_due() const { return now() >= next_request; }
    // A manager request has finished: ok with a manager, absent when it came back without one,
    // failed. Without one it is asked for again after `manager_retry`; with one, the sessions are
    // to be listed.
    void request_answered(CallStatus got);

    void want_listing() { list_wanted = true; }
    bool listing_wanted() const { return list_wanted; }
    // A listing starts now; it counts as failed until listing_made.
    void listing_started();
    // The listing call worked: ok, or absent when the platform gave no list.
    void listing_made(CallStatus listing);
    // A listing's sessions are known by their keys.
    void listing_taken();
    bool first_listing_taken() const { return taken_once; }

    bool resync_due() const { return now() >= next_resync; }
    // The safety net looks now, and next after `resync_check`; true when the sessions are to be
    // listed again (the last listing failed, or is `resync_age` old).
    bool start_resync();

    // A listing brought a session that is not read yet: the view waits at most `settle` for it.
    void hold_for_newcomers();
    bool holding() const { return now() < hold_until; }

    // Something the view shows has changed since it was last published.
    void touch() { changed = true; }
    bool has_news() const { return changed; }
    // The view to publish now, without its sessions; no news from now on.
    WinrtView start_view(bool has_manager);

    // How long the mirror may wait for news before something falls due: the manager request
    // (without one), the listing's deadline (while one is pending), the end of a hold (while it
    // holds news back), and the safety net's next look, which is never more than `resync_check`.
    DWORD wait_ms(bool has_manager, std::optional<std::int64_t> listing_deadline,
                  bool holding_news) const;

private:
    const WinrtTiming timing;
    const std::chrono::steady_clock::time_point started;
    CallStatus listing = CallStatus::failed;
    std::uint64_t attempts = 0; // manager requests finished
    bool listed_once = false;
    bool taken_once = false;
    bool settled = false;
    bool changed = true;
    bool list_wanted = false;
    bool list_failed = false;
    std::int64_t hold_until = 0;
    std::int64_t next_request = 0;
    std::int64_t next_resync = 0;
    std::int64_t last_listing = 0;
};

} // namespace nowstrip
