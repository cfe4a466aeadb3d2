#pragma once

#include "com_ref.h"
#include "media_service.h"
#include "winrt_abi.h"
#include "winrt_session_key.h"
#include "winrt_thread.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nowstrip {

class WinrtMirrorInbox;

// The application id read from one session of a listing.
struct WinrtIdentityReport {
    std::uint64_t listing = 0;
    std::size_t index = 0;
    Reply<std::string> app_id;
};

// One listing of the sessions on its way to their keys. A session object that the previous
// listing did not bring has its application id read on a thread of its own, as any session call
// may never return; one that has not answered by the deadline is known by its object alone. Lives
// on the mirror thread.
class WinrtListing {
public:
    struct Listed {
        std::uintptr_t object = 0; // its COM identity
        ComRef<winrt_abi::ISession> session;
    };
    using Keyed = std::vector<std::pair<WinrtSessionKey, ComRef<winrt_abi::ISession>>>;

    WinrtListing() = default;
    WinrtListing(const WinrtListing&) = delete;
    WinrtListing& operator=(const WinrtListing&) = delete;

    // Starts on the sessions in the platform's order; ready at once when every object is known.
    void start(std::vector<Listed> listed, std::int64_t deadline_ms,
               const std::shared_ptr<WinrtMirrorInbox>& inbox);
    bool pending() const { return active; }
    void answer(const WinrtIdentityReport& report);
    // Every id is in, or the deadline has passed.
    bool ready(std::int64_t now_ms) const;
    std::int64_t deadline() const { return until; }
    // The sessions with their keys, in order; their objects and ids are known from now on.
    Keyed finish();

    // Lets go of the reading threads that have ended; true once all have, waiting until
    // `deadline` at most.
    bool wait_until(WinrtThread::Clock::time_point deadline);

private:
    struct Entry {
        std::uintptr_t object = 0;
        ComRef<winrt_abi::ISession> session;
        std::optional<std::string> app_id; // unknown when it could not be read
        bool answered = false;
    };

    std::vector<Entry> entries;
    // The last listing's, held, so that no new object can share an address with one of them.
    std::map<std::uintptr_t, Entry> known;
    std::uint64_t serial = 0;
    bool active = false;
    std::int64_t until = 0;
    std::vector<std::unique_ptr<WinrtThread>> readers;
};

} // namespace nowstrip
