/*
 * Starts the mirror on its own thread and gives other threads its view and its end. The two sides
 * meet in the inbox: the view is read from it, and a stop goes in through it.
 */
#include "winrt_mirror_thread.h"

#include "winrt_mirror.h"
#include "winrt_mirror_inbox.h"
#include "winrt_thread.h"

namespace nowstrip {

std::shared_ptr<WinrtMirrorThread> WinrtMirrorThread::start_mirror(WinrtTiming timing) {
    auto inbox = std::make_shared<WinrtMirrorInbox>();
    if (!inbox->ready())
        return nullptr;
    // The thread holds its own share of the inbox, so a mirror stuck past the stop still has it.
    auto thread = WinrtThread::start([inbox, timing] { WinrtMirror(inbox, timing).run(); });
    if (!thread)
        return nullptr;
    return std::shared_ptr<WinrtMirrorThread>(
        new WinrtMirrorThread(std::move(inbox), std::move(thread)));
}

WinrtMirrorThread::WinrtMirrorThread(std::shared_ptr<WinrtMirrorInbox> mirror_inbox,
                                     std::unique_ptr<WinrtThread> mirror_thread)
    : inbox(std::move(mirror_inbox))
    , thread(std::move(mirror_thread)) {}

WinrtMirrorThread::~WinrtMirrorThread() {
    stop(STOP_LIMIT);
}

std::shared_ptr<const WinrtView> WinrtMirrorThread::view() const {
    return inbox->view().get();
}

std::shared_ptr<const WinrtView>
WinrtMirrorThread::wait_until_ready(std::chrono::milliseconds limit) const {
    return inbox->view().wait_until([](const WinrtView& view) { return view.settled; }, limit);
}

bool WinrtMirrorThread::stop(std::chrono::milliseconds limit) {
    // One point in time for both the mirror and this wait, so the time the mirror spends on its
    // watchers is not added on top.
    const auto deadline = WinrtThread::Clock::now() + limit;
    inbox->stop(deadline);
    return thread->wait_until(deadline) && inbox->all_ended();
}

} // namespace nowstrip
