#pragma once

#include "com_ref.h"
#include "media_service.h"
#include "winrt_abi.h"
#include "winrt_session_key.h"
#include "winrt_thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nowstrip {

class WinEvent;
class WinrtSessionChannel;

// What one read of a session found; a part that was not asked for is empty.
struct WinrtSessionReport {
    WinrtSessionKey key;
    std::uint64_t generation = 0;
    std::optional<Reply<std::string>> app_id;
    std::optional<Reply<PlaybackStatus>> status;
    std::optional<Reply<MediaProperties>> properties;
};

// Everything this program asks of one session, asked on a thread of the session's own: it
// subscribes to the session's PlaybackInfoChanged and MediaPropertiesChanged, reads what they
// announce and what the mirror asks for, and runs the commands sent to the session. A session
// that never answers holds this thread and nothing else. The subscriptions are removed before
// the session is let go.
class WinrtSessionWatcher {
public:
    using Reporter = std::function<void(WinrtSessionReport)>;

    // Null when no thread could be started. `report` is called on the watcher thread.
    static std::unique_ptr<WinrtSessionWatcher> start(ComRef<winrt_abi::ISession> session,
                                                      WinrtSessionKey key, std::uint64_t generation,
                                                      std::shared_ptr<const WinEvent> stop,
                                                      Reporter report);

    const std::shared_ptr<WinrtSessionChannel>& channel() const { return mailbox; }
    // True once the thread has ended, waiting until `deadline` at most.
    bool wait_until(WinrtThread::Clock::time_point deadline) const {
        return thread->wait_until(deadline);
    }

private:
    WinrtSessionWatcher(std::shared_ptr<WinrtSessionChannel> channel,
                        std::unique_ptr<WinrtThread> watcher_thread);

    std::shared_ptr<WinrtSessionChannel> mailbox;
    std::unique_ptr<WinrtThread> thread;
};

} // namespace nowstrip
