#pragma once

#include "media_service.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace nowstrip::testing {

// What one scripted session answers. Each list holds the replies to its successive calls on one
// listing's session object; the last reply repeats.
struct ScriptedSession {
    std::string name; // how the log names it
    std::vector<Reply<std::string>> app_id;
    std::vector<Reply<PlaybackStatus>> playback;
    std::vector<Reply<MediaProperties>> properties;
    CallStatus command = CallStatus::ok;
    std::string display_name; // empty: absent; not logged, as the mirror answers it from memory
};

// A session with the given id, status and texts; the log names it by its id.
ScriptedSession session(const std::string& id, Reply<PlaybackStatus> playback,
                        Reply<MediaProperties> properties = Reply<MediaProperties>::absent());
ScriptedSession playing(const std::string& id, const std::string& title = "t",
                        const std::string& artist = "a");
ScriptedSession paused(const std::string& id);

using Listing = Reply<std::vector<ScriptedSession>>;

// A media service that answers from a script and logs every call, from any thread.
class ScriptedMediaService : public MediaService {
public:
    struct Call {
        int manager; // 0 for the manager requests themselves
        std::string text;
        std::chrono::steady_clock::time_point at;
    };

    explicit ScriptedMediaService(bool is_available = true);

    // Successive listings, one per call to sessions() on any manager; the last one repeats.
    void script(std::vector<Listing> listings);
    void set_sessions(std::vector<ScriptedSession> sessions);
    // The next `count` manager requests fail; every one from now on for -1.
    void fail_manager_requests(int count = -1);
    // Every call logged as `text` first blocks this long.
    void hang(const std::string& text, std::chrono::milliseconds time);

    std::vector<Call> calls() const;
    std::vector<std::string> log() const;
    int count(const std::string& text) const;

    bool available() const override;
    std::unique_ptr<SessionManager> request_manager() override;

    // Used by the scripted manager and sessions.
    void record(int manager, const std::string& text);
    Listing next_listing();

private:
    const bool is_available;
    mutable std::mutex mutex;
    std::vector<Listing> listings{Listing::ok({})};
    std::size_t listed = 0;
    int manager_failures = 0;
    int managers = 0;
    std::map<std::string, std::chrono::milliseconds> hangs;
    std::vector<Call> call_log;
};

} // namespace nowstrip::testing
