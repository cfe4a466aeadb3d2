/*
 * Keeps the times and flags by which the mirror's loop decides when to ask for the manager, list,
 * resync and publish; it makes no session calls itself. Times are milliseconds on a steady clock
 * since construction, so setting the system clock moves no deadline. `changed` marks news for the
 * view until start_view() clears it.
 */
#include "winrt_mirror_bookkeeping.h"

#include <algorithm>

namespace nowstrip {

WinrtMirrorBookkeeping::WinrtMirrorBookkeeping(WinrtTiming mirror_timing)
    : timing(mirror_timing)
    , started(std::chrono::steady_clock::now()) {}

std::int64_t WinrtMirrorBookkeeping::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started)
        .count();
}

void WinrtMirrorBookkeeping::request_answered(CallStatus got) {
    ++attempts;
    changed = true;
    if (got == CallStatus::ok) {
        list_wanted = true;
        return;
    }
    // Came back without one: no sessions, as when the listing itself is absent.
    if (got == CallStatus::absent)
        listing = CallStatus::absent;
    next_request = now() + timing.manager_retry.count();
}

void WinrtMirrorBookkeeping::listing_started() {
    list_wanted = false;
    last_listing = now();
    listed_once = true;
    changed = true;
    // On failure no session shows, as with a listing that fails on every tick.
    list_failed = true;
    // Stands unless listing_made() follows, so a caller that returns early on an error has its
    // failure recorded already.
    listing = CallStatus::failed;
}

void WinrtMirrorBookkeeping::listing_made(CallStatus made) {
    list_failed = false;
    listing = made;
}

void WinrtMirrorBookkeeping::listing_taken() {
    taken_once = true;
    changed = true;
}

bool WinrtMirrorBookkeeping::start_resync() {
    next_resync = now() + timing.resync_check.count();
    // A failed listing is due again at the next check, a good one only once it is resync_age old.
    return list_failed || now() - last_listing >= timing.resync_age.count();
}

void WinrtMirrorBookkeeping::hold_for_newcomers() {
    hold_until = now() + timing.settle.count();
}

WinrtView WinrtMirrorBookkeeping::start_view(bool has_manager) {
    changed = false;
    // Stays true once set, by the first listing started, failed or not, or by a request that
    // brought no manager.
    settled = settled || listed_once || (!has_manager && attempts > 0);
    WinrtView view;
    view.listing = listing;
    view.attempts = attempts;
    view.settled = settled;
    return view;
}

DWORD WinrtMirrorBookkeeping::wait_ms(bool has_manager,
                                      std::optional<std::int64_t> listing_deadline,
                                      bool holding_news) const {
    // The earliest due time wins: with a resync due in 400 ms and a manager request in 250, the
    // wait is 250. A time already past gives 0, as a negative wait would become a huge DWORD.
    std::int64_t until = next_resync;
    if (!has_manager)
        until = std::min(until, next_request);
    if (listing_deadline)
        until = std::min(until, *listing_deadline);
    else if (holding_news)
        until = std::min(until, hold_until);
    return static_cast<DWORD>(
        std::clamp<std::int64_t>(until - now(), 0, timing.resync_check.count()));
}

} // namespace nowstrip
