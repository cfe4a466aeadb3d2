#include "winrt_mirror.h"

#include "winrt_activation.h"
#include "winrt_await.h"
#include "winrt_event_handler.h"
#include "winrt_mirror_inbox.h"
#include "winrt_session_channel.h"
#include "winrt_session_watcher.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

namespace nowstrip {

using namespace winrt_abi;

namespace {

// What an answer brings for one part of a session: a failed read leaves the part as it was.
template <typename T> bool take(Reply<T>& part, std::optional<Reply<T>>& answer) {
    if (!answer)
        return true;
    if (answer->status == CallStatus::failed)
        return false;
    part = std::move(*answer);
    return true;
}

} // namespace

WinrtMirror::WinrtMirror(std::shared_ptr<WinrtMirrorInbox> mirror_inbox, WinrtTiming mirror_timing)
    : inbox(std::move(mirror_inbox))
    , timing(mirror_timing)
    , book(mirror_timing) {}

WinrtMirror::~WinrtMirror() = default;

void WinrtMirror::run() {
    while (!inbox->stopping()) {
        if (!manager && book.request_due())
            request_manager();
        take_news();
        if (listed.ready(book.now()))
            take_listing();
        if (manager && book.listing_wanted() && !listed.pending())
            list();
        if (book.resync_due())
            resync();
        prune_leaving();
        publish();
        inbox->wait(wait_ms());
    }
    tear_down();
}

void WinrtMirror::request_manager() {
    Awaited<ISessionManager*> requested;
    if (const auto statics = manager_statics()) {
        ComRef<IAsyncOperation<ISessionManager*>> operation;
        requested.hr = statics->RequestAsync(operation.put());
        if (SUCCEEDED(requested.hr))
            requested = await_result(operation.get(), inbox->stop_signal()->handle(),
                                     static_cast<DWORD>(timing.manager_limit.count()));
    }
    if (FAILED(requested.hr)) {
        book.request_answered(CallStatus::failed);
        return;
    }
    if (!requested.value) {
        book.request_answered(CallStatus::absent);
        return;
    }
    manager = std::move(requested.value);
    subscribe();
    book.request_answered(CallStatus::ok);
}

void WinrtMirror::subscribe() {
    const std::weak_ptr<WinrtMirrorInbox> news = inbox;
    const auto handler =
        WinrtEventHandler<ISessionManager, ISessionsChangedEventArgs>::create([news] {
            if (const auto alive = news.lock())
                alive->ask_to_list();
        });
    // Without it, sessions that come and go show at the safety net's next listing.
    sessions_changed = WinrtEventRevoker<ISessionManager>::subscribe<SessionsChangedHandler>(
        manager, &ISessionManager::add_SessionsChanged, &ISessionManager::remove_SessionsChanged,
        handler.get());
}

void WinrtMirror::take_news() {
    auto news = inbox->take_news();
    if (news.list)
        book.want_listing();
    for (auto& report : news.reports)
        apply(report);
    for (const auto& identity : news.identities)
        listed.answer(identity);
}

void WinrtMirror::apply(WinrtSessionReport& report) {
    auto* entry = table.find(report.key, report.generation);
    if (!entry)
        return; // the session has gone since it was asked
    bool good = take(entry->value.app_id, report.app_id);
    good = take(entry->value.status, report.status) && good;
    good = take(entry->value.properties, report.properties) && good;
    // A read of one part after its event does not make the other part any younger.
    if ((report.status && report.properties) || !table.first_read_done(*entry))
        table.read_answered(*entry, good, book.now());
    else if (!good)
        entry->read_failed = true;
    table.touch(*entry);
    book.touch();
}

void WinrtMirror::list() {
    // One listing at a time: the next once this one's objects are known.
    if (listed.pending()) {
        book.want_listing();
        return;
    }
    // On failure the sessions and their watchers stay for the next listing, at the next look.
    book.listing_started();
    ComRef<ISessionVectorView> view;
    if (FAILED(manager->GetSessions(view.put())))
        return;
    std::vector<WinrtListing::Listed> found;
    if (view) {
        UINT32 size = 0;
        if (FAILED(view->get_Size(&size)))
            return;
        for (UINT32 index = 0; index < size; ++index) {
            ComRef<ISession> session;
            if (FAILED(view->GetAt(index, session.put())))
                return;
            ComRef<IUnknown> identity;
            if (!session || FAILED(session->QueryInterface(
                                IID_IUnknown, reinterpret_cast<void**>(identity.put()))))
                continue;
            const auto object = reinterpret_cast<std::uintptr_t>(identity.get());
            if (std::none_of(found.begin(), found.end(),
                             [object](const auto& seen) { return seen.object == object; }))
                found.push_back({object, std::move(session)});
        }
    }
    book.listing_made(view ? CallStatus::ok : CallStatus::absent);
    // The sessions shown stay as they are until the new objects are known.
    listed.start(std::move(found), book.now() + timing.settle.count(), inbox);
    if (listed.ready(book.now()))
        take_listing();
}

void WinrtMirror::take_listing() {
    auto keyed = listed.finish();
    book.listing_taken();
    std::set<Key> present;
    for (const auto& [key, session] : keyed)
        present.insert(key);
    for (const auto& key : order) {
        if (!present.count(key))
            drop_session(key);
    }
    order.clear();
    for (auto& [key, session] : keyed) {
        // Known already: its watcher stays, with the object it was given.
        if (!table.find(key))
            add_session(key, std::move(session));
        order.push_back(key);
    }
}

void WinrtMirror::add_session(const Key& key, ComRef<ISession> session) {
    auto& entry = table.add(key, WinrtSessionState{});
    auto watcher = WinrtSessionWatcher::start(
        std::move(session), key, entry.generation, inbox->stop_signal(),
        [news = inbox](WinrtSessionReport report) { news->post(std::move(report)); });
    // One the platform would not say who it is (it may have been given a new object, and may
    // never answer) holds no view.
    if (key.object == 0) {
        newcomers.push_back(key);
        book.hold_for_newcomers();
    }
    if (!watcher)
        return; // shown as unreadable, and dropped by the selection
    entry.value.channel = watcher->channel();
    table.start_read(entry);
    watcher->channel()->ask(true, true);
    watchers[key] = std::move(watcher);
}

void WinrtMirror::drop_session(const Key& key) {
    const auto found = watchers.find(key);
    if (found != watchers.end()) {
        found->second->channel()->retire();
        leaving.push_back(std::move(found->second));
        watchers.erase(found);
    }
    table.erase(key);
}

void WinrtMirror::resync() {
    const bool list_due = book.start_resync();
    if (!manager)
        return;
    if (list_due)
        list();
    for (const auto& key : order) {
        auto* entry = table.find(key);
        if (!Table::read_due(*entry, book.now(), timing.resync_age.count()) ||
            !table.start_read(*entry))
            continue; // fresh, or a read is still under way: one that never ends is not piled on
        if (entry->value.channel)
            entry->value.channel->ask(true, true);
    }
}

void WinrtMirror::prune_leaving() {
    const auto at_once = std::chrono::steady_clock::now();
    std::erase_if(leaving, [at_once](const auto& watcher) { return watcher->wait_until(at_once); });
    listed.wait_until(at_once);
}

bool WinrtMirror::held() {
    // Newcomers show once read, so that a session shows whole and one that the platform hands
    // out anew leaves no gap; one that does not answer shows (unreadable) after `settle`.
    // The first listing shows once its objects are known; until later ones are, the sessions
    // known before go on showing.
    if (listed.pending() && !book.first_listing_taken())
        return true;
    std::erase_if(newcomers, [this](const Key& key) {
        const auto* entry = table.find(key);
        return !entry || table.first_read_done(*entry);
    });
    return !newcomers.empty() && book.holding();
}

void WinrtMirror::publish() {
    if (!book.has_news() || held())
        return;
    newcomers.clear();
    auto view = std::make_shared<WinrtView>(book.start_view(static_cast<bool>(manager)));
    view->sessions.reserve(order.size());
    for (const auto& key : order)
        view->sessions.push_back(table.shown(*table.find(key)));
    inbox->view().publish(std::move(view));
}

DWORD WinrtMirror::wait_ms() {
    const bool pending = listed.pending();
    return book.wait_ms(static_cast<bool>(manager),
                        pending ? std::optional(listed.deadline()) : std::nullopt,
                        !pending && book.has_news() && held());
}

void WinrtMirror::tear_down() {
    // No news of the sessions while they are let go.
    sessions_changed.revoke();
    for (auto& [key, watcher] : watchers) {
        watcher->channel()->retire();
        leaving.push_back(std::move(watcher));
    }
    watchers.clear();
    table.clear();
    order.clear();
    const auto deadline = inbox->stop_deadline();
    bool all_ended = listed.wait_until(deadline);
    for (const auto& watcher : leaving)
        all_ended = watcher->wait_until(deadline) && all_ended;
    inbox->set_all_ended(all_ended);
    manager.reset();
}

} // namespace nowstrip
