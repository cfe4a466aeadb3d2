#pragma once

// The boundary to the platform's media-session service. Plain C++ with no Qt, so that a backend
// and its console driver can be built where no Qt exists. Texts are UTF-8.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nowstrip {

// A platform call either failed, or succeeded with a result that may be absent (null).
enum class CallStatus { ok, absent, failed };

template <typename T> struct Reply {
    CallStatus status = CallStatus::failed;
    T value{};

    static Reply ok(T v) { return {CallStatus::ok, std::move(v)}; }
    static Reply absent() { return {CallStatus::absent, T{}}; }
    static Reply failed() { return {CallStatus::failed, T{}}; }
};

// What a session says of its playback, each platform's own value translated by its backend: a
// state a platform has beyond these (closed, opened, changing tracks) reads as stopped. Only
// playing is told apart by the selection rule.
enum class PlaybackStatus { stopped, playing, paused };

struct MediaProperties {
    std::string title;
    std::string artist;
};

enum class Command { play, pause, next, previous };

// One application's media session.
class MediaSession {
public:
    virtual ~MediaSession() = default;
    virtual Reply<std::string> app_id() = 0;
    // The player's own name for itself; absent (the default) where the platform gives none, and
    // the application id stands for it.
    virtual Reply<std::string> display_name() { return Reply<std::string>::absent(); }
    // Absent when the session gives no playback info.
    virtual Reply<PlaybackStatus> playback_status() = 0;
    virtual Reply<MediaProperties> media_properties() = 0;
    // Waits until the session has taken the command; whether it accepted it is not reported.
    virtual CallStatus send(Command command) = 0;
};

using SessionList = std::vector<std::unique_ptr<MediaSession>>;

// A session manager lists the sessions that exist at the moment of asking, in the platform's order.
class SessionManager {
public:
    virtual ~SessionManager() = default;
    virtual Reply<SessionList> sessions() = 0;
};

class MediaService {
public:
    virtual ~MediaService() = default;
    // Settled once, when the service is created; never changes afterwards.
    virtual bool available() const = 0;
    // A new manager of the caller's own, or null when the request failed.
    virtual std::unique_ptr<SessionManager> request_manager() = 0;
    // Quit: ends what the service runs on its own, waiting at most `limit`; every request fails
    // from now on. False when some of it is still held in a platform call.
    virtual bool stop(std::chrono::milliseconds /*limit*/) { return true; }
};

} // namespace nowstrip
