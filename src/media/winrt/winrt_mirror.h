#pragma once

#include "com_ref.h"
#include "mirror_table.h"
#include "winrt_abi.h"
#include "winrt_event_revoker.h"
#include "winrt_listing.h"
#include "winrt_mirror_bookkeeping.h"
#include "winrt_session_key.h"
#include "winrt_session_state.h"
#include "winrt_timing.h"

#include <map>
#include <memory>
#include <vector>

namespace nowstrip {

class WinrtMirrorInbox;
class WinrtSessionWatcher;
struct WinrtSessionReport;

// Keeps a copy of every media session, current by the platform's events: the manager's
// SessionsChanged for sessions that come and go, each session's PlaybackInfoChanged and
// MediaPropertiesChanged for its status and texts, read on a thread of the session's own (see
// WinrtSessionWatcher). A safety net lists and reads everything again now and then, for the
// events that go missing; a read that fails or comes late leaves what the session said before
// standing. It asks for the manager until it gets one. Lives on the mirror thread, whose only
// platform calls are to the manager.
class WinrtMirror {
public:
    WinrtMirror(std::shared_ptr<WinrtMirrorInbox> inbox, WinrtTiming timing);
    ~WinrtMirror();
    WinrtMirror(const WinrtMirror&) = delete;
    WinrtMirror& operator=(const WinrtMirror&) = delete;

    // Until the inbox says stop; then lets every session and the manager go.
    void run();

private:
    // What the platform says of a session, not the object a listing hands out, which may be new
    // at every listing.
    using Key = WinrtSessionKey;
    using Table = MirrorTable<Key, WinrtSessionState>;

    void request_manager();
    void subscribe();
    void take_news();
    void apply(WinrtSessionReport& report);
    void list();
    void take_listing();
    void add_session(const Key& key, ComRef<winrt_abi::ISession> session);
    void drop_session(const Key& key);
    void resync();
    void prune_leaving();
    bool held();
    void publish();
    DWORD wait_ms();
    void tear_down();

    const std::shared_ptr<WinrtMirrorInbox> inbox;
    const WinrtTiming timing;
    WinrtMirrorBookkeeping book;
    ComRef<winrt_abi::ISessionManager> manager;
    // Declared after the manager: removed before the manager is let go.
    WinrtEventRevoker<winrt_abi::ISessionManager> sessions_changed;
    Table table;
    std::vector<Key> order; // as last listed
    std::map<Key, std::unique_ptr<WinrtSessionWatcher>> watchers;
    std::vector<std::unique_ptr<WinrtSessionWatcher>> leaving;
    WinrtListing listed;
    std::vector<Key> newcomers; // of the last listing, while unread
};

} // namespace nowstrip
