/*
 * Plays a media service for tests: listings and replies come from a script, and calls are logged
 * with a time stamp, save for display_name(). request_manager() hands out managers, a manager
 * turns the next scripted listing into fresh session objects, and those answer from their own copy
 * of the script. Both kinds of object keep a reference to the service, so it must outlive them.
 * One mutex guards the script, the log and the failure and hang settings.
 */
#include "scripted_media_service.h"

#include <algorithm>
#include <thread>

namespace nowstrip::testing {

namespace {

// The index stops at the last reply while the counter runs on: with two replies, successive calls
// read 0, 1, 1 and so on. An empty list answers absent, which also keeps size() - 1 from wrapping
// round.
template <typename T> T next_of(const std::vector<T>& replies, std::size_t& calls) {
    if (replies.empty())
        return T::absent();
    return replies[std::min(calls++, replies.size() - 1)];
}

const char* command_name(Command command) {
    switch (command) {
    case Command::play:
        return "play";
    case Command::pause:
        return "pause";
    case Command::next:
        return "next";
    case Command::previous:
        return "previous";
    }
    return "?";
}

class ScriptedSessionObject : public MediaSession {
public:
    ScriptedSessionObject(ScriptedMediaService& owner, int manager_id, ScriptedSession script)
        : service(owner)
        , manager(manager_id)
        , spec(std::move(script)) {}

    Reply<std::string> app_id() override {
        // Logged before the reply is chosen, so a failed or absent reply leaves its entry too, and
        // a hang set for this text delays the answer.
        service.record(manager, "app_id " + spec.name);
        return next_of(spec.app_id, id_calls);
    }
    Reply<std::string> display_name() override {
        if (spec.display_name.empty())
            return Reply<std::string>::absent();
        return Reply<std::string>::ok(spec.display_name);
    }
    Reply<PlaybackStatus> playback_status() override {
        service.record(manager, "playback_status " + spec.name);
        return next_of(spec.playback, playback_calls);
    }
    Reply<MediaProperties> media_properties() override {
        service.record(manager, "media_properties " + spec.name);
        return next_of(spec.properties, property_calls);
    }
    CallStatus send(Command command) override {
        service.record(manager, std::string("send ") + command_name(command) + " " + spec.name);
        return spec.command;
    }

private:
    ScriptedMediaService& service;
    int manager;
    ScriptedSession spec;
    // Counted per object, not in the service: sessions() builds new objects, so a session listed
    // again starts over with its first reply.
    std::size_t id_calls = 0;
    std::size_t playback_calls = 0;
    std::size_t property_calls = 0;
};

class ScriptedManager : public SessionManager {
public:
    ScriptedManager(ScriptedMediaService& owner, int manager_id)
        : service(owner)
        , id(manager_id) {}

    Reply<SessionList> sessions() override {
        service.record(id, "sessions");
        const auto listing = service.next_listing();
        if (listing.status != CallStatus::ok)
            return {listing.status, {}};
        SessionList list;
        for (const auto& spec : listing.value)
            list.push_back(std::make_unique<ScriptedSessionObject>(service, id, spec));
        return Reply<SessionList>::ok(std::move(list));
    }

private:
    ScriptedMediaService& service;
    int id;
};

} // namespace

ScriptedSession session(const std::string& id, Reply<PlaybackStatus> playback,
                        Reply<MediaProperties> properties) {
    ScriptedSession scripted;
    scripted.name = id;
    scripted.app_id = {Reply<std::string>::ok(id)};
    scripted.playback = {playback};
    scripted.properties = {std::move(properties)};
    return scripted;
}

ScriptedSession playing(const std::string& id, const std::string& title,
                        const std::string& artist) {
    return session(id, Reply<PlaybackStatus>::ok(PlaybackStatus::playing),
                   Reply<MediaProperties>::ok({title, artist}));
}

ScriptedSession paused(const std::string& id) {
    return session(id, Reply<PlaybackStatus>::ok(PlaybackStatus::paused),
                   Reply<MediaProperties>::ok({"t", "a"}));
}

ScriptedMediaService::ScriptedMediaService(bool available_at_start)
    : is_available(available_at_start) {}

void ScriptedMediaService::script(std::vector<Listing> scripted) {
    std::lock_guard lock(mutex);
    listings = std::move(scripted);
    listed = 0;
}

void ScriptedMediaService::set_sessions(std::vector<ScriptedSession> sessions) {
    script({Listing::ok(std::move(sessions))});
}

void ScriptedMediaService::fail_manager_requests(int count) {
    std::lock_guard lock(mutex);
    manager_failures = count;
}

void ScriptedMediaService::hang(const std::string& text, std::chrono::milliseconds time) {
    std::lock_guard lock(mutex);
    // Keyed by the whole log text, such as "sessions" or "app_id a"; setting the same text again
    // replaces the time, and zero ends the hang.
    hangs[text] = time;
}

std::vector<ScriptedMediaService::Call> ScriptedMediaService::calls() const {
    std::lock_guard lock(mutex);
    return call_log;
}

std::vector<std::string> ScriptedMediaService::log() const {
    std::vector<std::string> texts;
    // calls() copies the log under the lock, so the loop runs on a snapshot while other threads
    // may go on logging.
    for (const auto& call : calls())
        texts.push_back(call.text);
    return texts;
}

int ScriptedMediaService::count(const std::string& text) const {
    const auto texts = log();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

bool ScriptedMediaService::available() const {
    return is_available;
}

std::unique_ptr<SessionManager> ScriptedMediaService::request_manager() {
    // record() takes the mutex itself, so it has to run before the lock here: std::mutex is not
    // recursive.
    record(0, "request_manager");
    std::lock_guard lock(mutex);
    // A positive count goes down to zero, so 2 fails two requests and the third succeeds; -1 is
    // left as it is and fails them for good. A failed request uses up no manager id, and ids start
    // at 1.
    if (manager_failures != 0) {
        if (manager_failures > 0)
            --manager_failures;
        return nullptr;
    }
    return std::make_unique<ScriptedManager>(*this, ++managers);
}

void ScriptedMediaService::record(int manager, const std::string& text) {
    std::chrono::milliseconds hang_time{0};
    {
        std::lock_guard lock(mutex);
        call_log.push_back({manager, text, std::chrono::steady_clock::now()});
        if (const auto found = hangs.find(text); found != hangs.end())
            hang_time = found->second;
    }
    // Sleeps after the lock is released, so other threads can still call the service and read the
    // log while this call hangs.
    if (hang_time.count() > 0)
        std::this_thread::sleep_for(hang_time);
}

Listing ScriptedMediaService::next_listing() {
    std::lock_guard lock(mutex);
    if (listings.empty())
        return Listing::ok({});
    return listings[std::min(listed++, listings.size() - 1)];
}

} // namespace nowstrip::testing
