/*
 * Passes news to the mirror thread, and the word to stop to it and its watchers. Each post changes
 * the shared news under the mutex and sets `wake` afterwards, so the mirror, once woken, finds it
 * with take_news. The stop has an event of its own, apart from the news.
 */
#include "winrt_mirror_inbox.h"

#include <utility>

namespace nowstrip {

WinrtMirrorInbox::WinrtMirrorInbox()
    : stop_event(std::make_shared<const WinEvent>(true)) {}

void WinrtMirrorInbox::post(WinrtSessionReport report) {
    {
        std::lock_guard lock(mutex);
        news.reports.push_back(std::move(report));
    }
    wake.set();
}

void WinrtMirrorInbox::post_identity(WinrtIdentityReport report) {
    {
        std::lock_guard lock(mutex);
        news.identities.push_back(std::move(report));
    }
    wake.set();
}

void WinrtMirrorInbox::ask_to_list() {
    {
        std::lock_guard lock(mutex);
        news.list = true;
    }
    wake.set();
}

void WinrtMirrorInbox::stop(Clock::time_point stop_by) {
    {
        std::lock_guard lock(mutex);
        // Stored before the stop event is set, so whoever sees stopping() reads this deadline and
        // not an unset one.
        deadline = stop_by;
    }
    published.close();
    stop_event->set();
}

WinrtMirrorInbox::News WinrtMirrorInbox::take_news() {
    std::lock_guard lock(mutex);
    return std::exchange(news, News{});
}

bool WinrtMirrorInbox::wait(DWORD limit_ms) const {
    const HANDLE waits[] = {wake.handle(), stop_event->handle()};
    WaitForMultipleObjects(2, waits, FALSE, limit_ms);
    // News and a timeout both give true, so the news taken next may be empty.
    return !stopping();
}

WinrtMirrorInbox::Clock::time_point WinrtMirrorInbox::stop_deadline() const {
    std::lock_guard lock(mutex);
    return deadline;
}

void WinrtMirrorInbox::set_all_ended(bool ended) {
    std::lock_guard lock(mutex);
    watchers_ended = ended;
}

bool WinrtMirrorInbox::all_ended() const {
    std::lock_guard lock(mutex);
    return watchers_ended;
}

} // namespace nowstrip
