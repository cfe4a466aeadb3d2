/*
 * Turns one listing of sessions into keys, in steps driven by the mirror's loop: start() fills the
 * entries and sets a reader thread on each object the last listing lacked, answer() takes in what
 * the readers post to the inbox, and finish() hands out the keys once ready() says so. The readers
 * touch only their own copies and the inbox, so the entries need no lock.
 */
#include "winrt_listing.h"

#include "winrt_mirror_inbox.h"
#include "winrt_text.h"

#include <algorithm>

namespace nowstrip {

using namespace winrt_abi;

void WinrtListing::start(std::vector<Listed> listed, std::int64_t deadline_ms,
                         const std::shared_ptr<WinrtMirrorInbox>& inbox) {
    // Answers still to come for an earlier listing carry its number, so answer() drops them
    // instead of writing to an entry that now stands for another session.
    ++serial;
    active = true;
    until = deadline_ms;
    entries.clear();
    for (auto& item : listed) {
        Entry entry{item.object, std::move(item.session), std::nullopt, false};
        // An object whose id went unread last time is found here too: it counts as answered and is
        // not asked again.
        if (const auto found = known.find(item.object); found != known.end()) {
            entry.app_id = found->second.app_id;
            entry.answered = true;
        } else {
            // One thread each, so that a session that never answers keeps no other unknown.
            auto reader = WinrtThread::start(
                [session = entry.session, inbox, listing = serial, index = entries.size()] {
                    WinrtIdentityReport report{listing, index, Reply<std::string>::failed()};
                    HSTRING id = nullptr;
                    if (SUCCEEDED(session->get_SourceAppUserModelId(&id)))
                        report.app_id = Reply<std::string>::ok(take_utf8(id));
                    inbox->post_identity(std::move(report));
                });
            // Without a thread it is known by its object, as one that does not answer.
            entry.answered = !reader;
            if (reader)
                readers.push_back(std::move(reader));
        }
        entries.push_back(std::move(entry));
    }
}

void WinrtListing::answer(const WinrtIdentityReport& report) {
    if (!active || report.listing != serial || report.index >= entries.size())
        return;
    Entry& entry = entries[report.index];
    entry.answered = true;
    if (report.app_id.status == CallStatus::ok)
        entry.app_id = report.app_id.value;
}

// An empty listing is ready at once, as all_of holds for no entries.
bool WinrtListing::ready(std::int64_t now_ms) const {
    return active && (now_ms >= until || std::all_of(entries.begin(), entries.end(),
                                                     [](const Entry& e) { return e.answered; }));
}

WinrtListing::Keyed WinrtListing::finish() {
    active = false;
    std::map<std::string, std::uint32_t> count;
    for (const auto& entry : entries)
        if (entry.app_id)
            ++count[*entry.app_id];
    std::map<std::string, std::uint32_t> seen;
    Keyed keyed;
    known.clear();
    for (auto& entry : entries) {
        WinrtSessionKey key;
        if (entry.app_id) {
            key.app_id = *entry.app_id;
            // Two sessions of one application with one of another between them get 0 of 2, 0 of 1
            // and 1 of 2, so equal ids still give distinct keys.
            key.nth = seen[key.app_id]++;
            key.of = count[key.app_id];
        } else {
            key.object = entry.object;
        }
        keyed.emplace_back(std::move(key), entry.session);
        known[entry.object] = std::move(entry);
    }
    entries.clear();
    return keyed;
}

bool WinrtListing::wait_until(WinrtThread::Clock::time_point deadline) {
    std::erase_if(readers, [deadline](const auto& reader) { return reader->wait_until(deadline); });
    return readers.empty();
}

} // namespace nowstrip
