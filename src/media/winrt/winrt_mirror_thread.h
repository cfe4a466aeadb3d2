#pragma once

#include "winrt_session_state.h"
#include "winrt_timing.h"

#include <chrono>
#include <memory>

namespace nowstrip {

class WinrtMirrorInbox;
class WinrtThread;

// Runs the mirror of the media sessions (WinrtMirror) on a thread of its own until stopped. Every
// other thread only reads the mirror's last view and sends commands through the sessions'
// channels in it, so none of them ever waits on a session or on the service.
class WinrtMirrorThread {
public:
    // Null when no thread could be started.
    static std::shared_ptr<WinrtMirrorThread> start_mirror(WinrtTiming timing);
    // Stops it first, waiting at most STOP_LIMIT.
    ~WinrtMirrorThread();
    WinrtMirrorThread(const WinrtMirrorThread&) = delete;
    WinrtMirrorThread& operator=(const WinrtMirrorThread&) = delete;

    std::shared_ptr<const WinrtView> view() const;
    // Waits at most `limit` until the view is settled, or the mirror stops; the view then. Never
    // call it on the GUI thread.
    std::shared_ptr<const WinrtView> wait_until_ready(std::chrono::milliseconds limit) const;
    // Ends the mirror and the session watchers, waiting at most `limit` for all of them; false
    // while one of them is still held in a platform call.
    bool stop(std::chrono::milliseconds limit);

    static constexpr auto STOP_LIMIT = std::chrono::milliseconds(1000);

private:
    WinrtMirrorThread(std::shared_ptr<WinrtMirrorInbox> mirror_inbox,
                      std::unique_ptr<WinrtThread> mirror_thread);

    std::shared_ptr<WinrtMirrorInbox> inbox;
    std::unique_ptr<WinrtThread> thread;
};

} // namespace nowstrip
