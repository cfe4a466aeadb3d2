#pragma once

#include "published_view.h"
#include "win_event.h"
#include "winrt_listing.h"
#include "winrt_session_state.h"
#include "winrt_session_watcher.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace nowstrip {

// What crosses threads around the mirror: the view it publishes, the news that the platform's
// event handlers and the session watchers send it, and the word to stop. Every thread involved
// shares it, so one held in a platform call for ever never finds it gone.
class WinrtMirrorInbox {
public:
    using Clock = std::chrono::steady_clock;

    WinrtMirrorInbox();
    // False when its events could not be made.
    bool ready() const { return static_cast<bool>(wake) && static_cast<bool>(*stop_event); }

    PublishedView<WinrtView>& view() { return published; }
    const PublishedView<WinrtView>& view() const { return published; }

    // Any thread.
    void post(WinrtSessionReport report);
    void post_identity(WinrtIdentityReport report);
    void ask_to_list();
    // Wakes the mirror for good: it ends every wait of the mirror and its watchers. Those still
    // at work are waited for until `deadline`.
    void stop(Clock::time_point deadline);
    const std::shared_ptr<const WinEvent>& stop_signal() const { return stop_event; }

    // The mirror's side.
    struct News {
        std::vector<WinrtSessionReport> reports;
        std::vector<WinrtIdentityReport> identities;
        bool list = false;
    };
    News take_news();
    // Waits at most `limit_ms` for news or the stop; false once stopping.
    bool wait(DWORD limit_ms) const;
    bool stopping() const { return stop_event->is_set(); }
    Clock::time_point stop_deadline() const;
    void set_all_ended(bool ended);
    bool all_ended() const;

private:
    PublishedView<WinrtView> published;
    std::shared_ptr<const WinEvent> stop_event;
    WinEvent wake{false};
    mutable std::mutex mutex;
    News news;
    Clock::time_point deadline;
    bool watchers_ended = true;
};

} // namespace nowstrip
