// A stand-in for the system's media-session service: the same runtime class, activated through
// the registry, with sessions, their changes and failures chosen by the test through the
// environment.

#include "com_ref.h"
#include "fake_async_operation.h"
#include "fake_event.h"
#include "fake_object.h"
#include "fake_scenario.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nowstrip::fake {

using namespace winrt_abi;

namespace {

// Reads the environment once, on the first call from whichever thread comes first; variables
// changed after that have no effect.
const FakeScenario& scenario() {
    static const FakeScenario instance = FakeScenario::from_environment();
    return instance;
}

// Calls made into the service, as a real one would serve them from another process: written to
// the event log when the process ends, for the benchmarks.
std::atomic<long long> calls{0};
// Counts one call into the service. Clients may call from several threads at once, so the counter
// is atomic.
void served() {
    ++calls;
}

// Opens and closes the file for each line, so a finished line has left the process's buffers even
// if the process ends right after. Binary mode keeps the line ending a bare newline. An empty path
// turns that log off.
void append(const std::string& path, const std::string& line) {
    if (path.empty())
        return;
    // One mutex serves both logs, so lines written by the client's threads, the completion queue
    // and the changes thread do not mix.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// On the steady clock, which the console driver prints its ticks on too.
void event_line(const std::string& line) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // A change of session 0 to status 4 at 81234 ms, for instance, gives the fields 81234, change,
    // status, 0, 4 and raised, separated by tabs.
    append(scenario().event_log_path, std::to_string(now.count()) + "\t" + line);
}

std::wstring wide_from_utf8(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    // This call only measures. The length is passed explicitly, so no terminator is counted and
    // the string gets its exact size: a two-byte é needs one wide character.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The caller owns the new string. Empty text gives a null HSTRING and S_OK, as null is how the
// runtime represents the empty string.
HRESULT make_hstring(const std::string& utf8, HSTRING* out) {
    const auto wide = wide_from_utf8(utf8);
    return WindowsCreateString(wide.c_str(), static_cast<UINT32>(wide.size()), out);
}

// Starts an operation whose outcome is already decided. The return value is S_OK even when error
// is a failure: the client learns of that through the operation, as with a call that fails after
// it was accepted. A reference held by value passes to the operation, and the operation's first
// reference passes to the caller.
template <typename TResult>
HRESULT start_operation(const char* name, TResult value, HRESULT error,
                        IAsyncOperation<TResult>** out) {
    auto* operation = new FakeAsyncOperation<TResult>(name, scenario().marshal_handlers);
    // With a delay of 0 the operation has finished before the client sees it, and with a short one
    // it may finish before a handler is set; put_Completed then calls the handler at once. A
    // negative delay leaves it pending for good.
    operation->finish_after(scenario().delay_ms, value, error);
    *out = operation;
    return S_OK;
}

// A snapshot of title and artist from the moment of the request: after change_title the client
// must ask for new properties to see the new title.
class FakeMediaProperties final : public FakeObject<ISessionMediaProperties> {
public:
    FakeMediaProperties(std::string title_text, std::string artist_text)
        : title(std::move(title_text))
        , artist(std::move(artist_text)) {}

    HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) override {
        served();
        return make_hstring(title, value);
    }
    // A null HSTRING is a valid empty string, so this reads as a session without a subtitle.
    HRESULT STDMETHODCALLTYPE get_Subtitle(HSTRING* value) override {
        *value = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) override {
        *value = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) override {
        served();
        return make_hstring(artist, value);
    }

private:
    std::string title;
    std::string artist;
};

// Keeps the status from the moment GetPlaybackInfo was called; a later change_status does not
// reach objects already handed out.
class FakePlaybackInfo final : public FakeObject<ISessionPlaybackInfo> {
public:
    explicit FakePlaybackInfo(std::int32_t playback_status)
        : status(playback_status) {}

    HRESULT STDMETHODCALLTYPE get_Controls(IInspectable** value) override {
        *value = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_PlaybackStatus(SessionPlaybackStatus* value) override {
        served();
        // Any number, as a Windows with more states than we know of could answer.
        *value = static_cast<SessionPlaybackStatus>(status);
        return S_OK;
    }

private:
    std::int32_t status;
};

// The event arguments carry no data, so FakeObject alone is enough to implement them; a client has
// to query the session to learn what changed.
template <typename Interface> class FakeEventArgs final : public FakeObject<Interface> {};

// What one session is, whichever object the client holds it by: in the "new" wrappers mode every
// listing hands out a new object for it, all sharing this.
struct FakeSessionCore {
    explicit FakeSessionCore(FakeSessionSpec session_spec)
        : spec(std::move(session_spec))
        , hangs(spec.status == "hang")
        , playback_changed(scenario().marshal_handlers)
        , media_changed(scenario().marshal_handlers) {}

    // Guards spec alone: hangs is constant, and the two events have locks of their own.
    std::mutex mutex;
    // Must stay declared before hangs, whose initialiser reads it after session_spec has been
    // moved from.
    FakeSessionSpec spec;
    // Settled when the session is made. A later change of status to "hang" does not make it hang;
    // GetPlaybackInfo then reports 0, as atoi finds no number in it.
    const bool hangs;
    FakeEvent<PlaybackInfoChangedHandler> playback_changed;
    FakeEvent<MediaPropertiesChangedHandler> media_changed;
};

// A thin COM object over a shared core. Two wrappers of one session have different addresses and
// reference counts but the same state and subscribers, so a client cannot tell by pointer that
// they are the same session.
class FakeSession final : public FakeObject<ISession> {
public:
    explicit FakeSession(FakeSessionSpec session_spec)
        : FakeSession(std::make_shared<FakeSessionCore>(std::move(session_spec))) {}
    explicit FakeSession(std::shared_ptr<FakeSessionCore> shared)
        : core(std::move(shared)) {}

    // Another object for the same session.
    FakeSession* wrapper() const { return new FakeSession(core); }

    // A change made by the test, announced unless the event is to go missing.
    void change_status(const std::string& status, bool announce) {
        {
            // Released before the event is raised, because a handler that calls GetPlaybackInfo
            // from the same thread takes this mutex again in current().
            std::lock_guard lock(core->mutex);
            core->spec.status = status;
        }
        if (announce) {
            ComRef<IPlaybackInfoChangedEventArgs> args(
                new FakeEventArgs<IPlaybackInfoChangedEventArgs>);
            // The sender is the object kept in the world's list. In the "new" wrappers mode that
            // is not the object the client subscribed on, though the handler is still reached
            // through the shared core.
            core->playback_changed.raise(static_cast<ISession*>(this), args.get());
        }
    }
    // Follows the same order as change_status, with the other event; the artist stays as it was.
    void change_title(const std::string& title, bool announce) {
        {
            std::lock_guard lock(core->mutex);
            core->spec.title = title;
        }
        if (announce) {
            ComRef<IMediaPropertiesChangedEventArgs> args(
                new FakeEventArgs<IMediaPropertiesChangedEventArgs>);
            core->media_changed.raise(static_cast<ISession*>(this), args.get());
        }
    }

    HRESULT STDMETHODCALLTYPE get_SourceAppUserModelId(HSTRING* value) override {
        hold();
        return make_hstring(app_id(), value);
    }
    HRESULT STDMETHODCALLTYPE
    TryGetMediaPropertiesAsync(IAsyncOperation<ISessionMediaProperties*>** operation) override {
        // Comes first in the methods that can hang, so a hanging session neither logs nor starts
        // anything for the call.
        hold();
        const auto now = current();
        ISessionMediaProperties* properties = nullptr;
        HRESULT error = S_OK;
        // The title also selects the outcome: "x" makes the operation finish with E_FAIL, "-"
        // makes it succeed with a null result, and other text gives real properties.
        if (now.title == "x")
            error = E_FAIL;
        else if (now.title != "-")
            properties = new FakeMediaProperties(now.title, now.artist);
        return start_operation("TryGetMediaPropertiesAsync", properties, error, operation);
    }
    HRESULT STDMETHODCALLTYPE GetTimelineProperties(IInspectable** value) override {
        hold();
        *value = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPlaybackInfo(ISessionPlaybackInfo** value) override {
        hold();
        const auto now = current();
        *value = nullptr;
        // Here the failure is the call's own, as no operation is involved: "x" returns E_FAIL, "-"
        // returns S_OK with a null object, and "4" gives an object reporting status 4.
        if (now.status == "x")
            return E_FAIL;
        if (now.status != "-")
            *value = new FakePlaybackInfo(std::atoi(now.status.c_str()));
        return S_OK;
    }
    // This and the command methods after it differ only in the name they log; arguments such as a
    // rate, position or repeat mode are ignored.
    HRESULT STDMETHODCALLTYPE TryPlayAsync(IAsyncOperation<boolean>** operation) override {
        return command("play", operation);
    }
    HRESULT STDMETHODCALLTYPE TryPauseAsync(IAsyncOperation<boolean>** operation) override {
        return command("pause", operation);
    }
    HRESULT STDMETHODCALLTYPE TryStopAsync(IAsyncOperation<boolean>** operation) override {
        return command("stop", operation);
    }
    HRESULT STDMETHODCALLTYPE TryRecordAsync(IAsyncOperation<boolean>** operation) override {
        return command("record", operation);
    }
    HRESULT STDMETHODCALLTYPE TryFastForwardAsync(IAsyncOperation<boolean>** operation) override {
        return command("fastforward", operation);
    }
    HRESULT STDMETHODCALLTYPE TryRewindAsync(IAsyncOperation<boolean>** operation) override {
        return command("rewind", operation);
    }
    HRESULT STDMETHODCALLTYPE TrySkipNextAsync(IAsyncOperation<boolean>** operation) override {
        return command("next", operation);
    }
    HRESULT STDMETHODCALLTYPE TrySkipPreviousAsync(IAsyncOperation<boolean>** operation) override {
        return command("previous", operation);
    }
    HRESULT STDMETHODCALLTYPE
    TryChangeChannelUpAsync(IAsyncOperation<boolean>** operation) override {
        return command("channelup", operation);
    }
    HRESULT STDMETHODCALLTYPE
    TryChangeChannelDownAsync(IAsyncOperation<boolean>** operation) override {
        return command("channeldown", operation);
    }
    HRESULT STDMETHODCALLTYPE
    TryTogglePlayPauseAsync(IAsyncOperation<boolean>** operation) override {
        return command("toggle", operation);
    }
    HRESULT STDMETHODCALLTYPE
    TryChangeAutoRepeatModeAsync(std::int32_t, IAsyncOperation<boolean>** operation) override {
        return command("repeat", operation);
    }
    HRESULT STDMETHODCALLTYPE
    TryChangePlaybackRateAsync(DOUBLE, IAsyncOperation<boolean>** operation) override {
        return command("rate", operation);
    }
    HRESULT STDMETHODCALLTYPE
    TryChangeShuffleActiveAsync(boolean, IAsyncOperation<boolean>** operation) override {
        return command("shuffle", operation);
    }
    HRESULT STDMETHODCALLTYPE
    TryChangePlaybackPositionAsync(INT64, IAsyncOperation<boolean>** operation) override {
        return command("position", operation);
    }
    HRESULT STDMETHODCALLTYPE add_TimelinePropertiesChanged(IUnknown*,
                                                            EventRegistrationToken*) override {
        hold();
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_TimelinePropertiesChanged(EventRegistrationToken) override {
        hold();
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_PlaybackInfoChanged(PlaybackInfoChangedHandler* handler,
                                                      EventRegistrationToken* token) override {
        hold();
        event_line("subscribe\tPlaybackInfoChanged\t" + app_id());
        // The handler is stored in the core, not in this object, so the subscription outlasts this
        // wrapper and its token can be removed through another wrapper of the same session.
        return core->playback_changed.add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_PlaybackInfoChanged(EventRegistrationToken token) override {
        hold();
        event_line("unsubscribe\tPlaybackInfoChanged\t" + app_id());
        return core->playback_changed.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_MediaPropertiesChanged(MediaPropertiesChangedHandler* handler,
                                                         EventRegistrationToken* token) override {
        hold();
        event_line("subscribe\tMediaPropertiesChanged\t" + app_id());
        return core->media_changed.add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_MediaPropertiesChanged(EventRegistrationToken token) override {
        hold();
        event_line("unsubscribe\tMediaPropertiesChanged\t" + app_id());
        return core->media_changed.remove(token);
    }

private:
    // A session that hangs never comes back from any of its methods.
    void hold() const {
        // Counted before the wait, so a call that hangs is in the total too. No lock is held here,
        // which lets the changes thread go on working with a hanging session.
        served();
        if (core->hangs)
            Sleep(INFINITE);
    }
    // Returns a copy taken under the lock, so a method that reads several fields sees them from
    // one moment even if a change arrives meanwhile.
    FakeSessionSpec current() const {
        std::lock_guard lock(core->mutex);
        return core->spec;
    }
    std::string app_id() const { return current().app_id; }
    // Logs the command and reports success without touching the session: after "pause" the status
    // is the same as before, and only a change in the scenario alters it. The log line is written
    // when the call is made, even if the operation never finishes.
    HRESULT command(const char* name, IAsyncOperation<boolean>** operation) {
        hold();
        log_line(std::string(name) + " " + app_id());
        return start_operation(name, static_cast<boolean>(true), S_OK, operation);
    }

    // Shared by the wrappers of one session and freed with the last of them, so a client may keep
    // using a session after the world has dropped it from the list.
    const std::shared_ptr<FakeSessionCore> core;
};

// The sessions as of now, the same objects from one listing to the next (unless new wrappers are
// asked for), and the changes the
// test asked for, made on a thread of their own as a player's would be.
class FakeWorld {
public:
    static FakeWorld& get() {
        // Never destroyed: its changes thread and the client's watchers may outlive any order of
        // teardown.
        static FakeWorld* const world = new FakeWorld;
        return *world;
    }

    // Hands out a copy, so the caller can walk the list without the lock while sessions are added
    // or removed.
    std::vector<ComRef<FakeSession>> sessions() {
        std::lock_guard lock(mutex);
        return listed;
    }
    // Needs no lock of this class: FakeEvent guards its own handlers, and the reference stays
    // valid because the world is never destroyed.
    FakeEvent<SessionsChangedHandler>& sessions_changed() { return changed; }

private:
    // The scenario's times are measured from the moment recorded here, so the first call of get()
    // starts the clock and later calls do not restart it.
    FakeWorld()
        : changed(scenario().marshal_handlers)
        , started(std::chrono::steady_clock::now()) {
        for (const auto& spec : scenario().sessions)
            listed.emplace_back(new FakeSession(spec));
        // Comes last, so the thread finds the list, the event and the start time ready. Without
        // changes no thread is made.
        if (!scenario().changes.empty())
            std::thread([this] { make_changes(); }).detach();
    }

    void make_changes() {
        // The runtime raises events on threads of its own, in the multithreaded apartment.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (const auto& change : scenario().changes) {
            // Waits for a point in time, not for an interval, so slow handlers do not push later
            // changes back: with changes at 100 and 300 ms, a first one that takes 50 ms leaves
            // the second at 300. Changes run in list order, and one whose time has passed runs at
            // once.
            std::this_thread::sleep_until(started + std::chrono::milliseconds(change.at_ms));
            apply(change);
        }
    }

    // Carries out one change in three steps: update the list or pick the session under the lock,
    // log it, then alter the session or raise the event without the lock. For "status" and "title"
    // the arguments are the index and the new value; for "add" they describe the new session.
    void apply(const FakeChange& change) {
        const bool announce = !change.missed;
        // A missing argument reads as an empty string, so a short change does not index past the
        // end.
        const auto at = [&](std::size_t i) {
            return i < change.arguments.size() ? change.arguments[i] : std::string();
        };
        // The index counts in the list as it is now: after removing 0, the former session 1 is 0.
        // A value of -1 becomes a huge size_t, fails the bounds check below and selects no
        // session.
        const auto index = static_cast<std::size_t>(std::atoi(at(0).c_str()));
        ComRef<FakeSession> session;
        bool list_changed = false;
        {
            // The lock must end before an event is raised: a handler that calls GetSessions comes
            // back to sessions(), which takes the same mutex.
            std::lock_guard lock(mutex);
            if (change.kind == "add") {
                listed.emplace_back(new FakeSession(session_spec(change.arguments)));
                list_changed = true;
            } else if (index < listed.size()) {
                // Taken before the erase below, so a removed session is not destroyed while the
                // lock is held.
                session = listed[index];
                if (change.kind == "remove") {
                    listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(index));
                    list_changed = true;
                }
            }
        }
        // Written before the event is raised, so the entry comes ahead of those the handlers cause
        // on this thread.
        event_line("change\t" + change.kind + "\t" + at(0) + "\t" + at(1) + "\t" +
                   (announce ? "raised" : "missed"));
        if (session && change.kind == "status")
            session->change_status(at(1), announce);
        else if (session && change.kind == "title")
            session->change_title(at(1), announce);
        else if (list_changed && announce) {
            // Handlers get a null sender, as the world holds no manager object; a client has to
            // use the manager it already has.
            ComRef<ISessionsChangedEventArgs> args(new FakeEventArgs<ISessionsChangedEventArgs>);
            changed.raise(static_cast<ISessionManager*>(nullptr), args.get());
        }
    }

    std::mutex mutex;
    std::vector<ComRef<FakeSession>> listed;
    FakeEvent<SessionsChangedHandler> changed;
    const std::chrono::steady_clock::time_point started;
};

// A listing fixed when the view is made: sessions added or removed later appear only in a new
// view. The objects in it are live, so a changed status or title shows through an old view too.
class FakeSessionView final : public FakeObject<ISessionVectorView> {
public:
    FakeSessionView()
        : sessions(FakeWorld::get().sessions()) {}

    HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, ISession** item) override {
        served();
        *item = nullptr;
        // An empty view rejects index 0 as well, with the out pointer already null.
        if (index >= sessions.size())
            return BOUNDS_ERROR;
        // A new wrapper is born with the one reference the caller receives, while a listed session
        // needs one added, because the view keeps its own.
        if (scenario().wrappers == "new") {
            *item = sessions[index]->wrapper();
        } else {
            *item = sessions[index].get();
            (*item)->AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override {
        served();
        *size = static_cast<UINT32>(sessions.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IndexOf(ISession*, UINT32*, boolean*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMany(UINT32, UINT32, ISession**, UINT32*) override {
        return E_NOTIMPL;
    }

private:
    std::vector<ComRef<FakeSession>> sessions;
};

// Holds no state of its own. Managers from separate requests all work on the one FakeWorld, so
// they see the same sessions and share the subscribers.
class FakeSessionManager final : public FakeObject<ISessionManager> {
public:
    HRESULT STDMETHODCALLTYPE GetCurrentSession(ISession** session) override {
        *session = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSessions(ISessionVectorView** sessions) override {
        served();
        *sessions = nullptr;
        // "fail" returns an error, "null" succeeds without a view, and other values give a view of
        // the present list, which may be empty.
        if (scenario().listing == "fail")
            return E_FAIL;
        if (scenario().listing != "null")
            *sessions = new FakeSessionView();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_CurrentSessionChanged(IUnknown*,
                                                        EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_CurrentSessionChanged(EventRegistrationToken) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_SessionsChanged(SessionsChangedHandler* handler,
                                                  EventRegistrationToken* token) override {
        event_line("subscribe\tSessionsChanged");
        return FakeWorld::get().sessions_changed().add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_SessionsChanged(EventRegistrationToken token) override {
        event_line("unsubscribe\tSessionsChanged");
        return FakeWorld::get().sessions_changed().remove(token);
    }
};

// One object plays both roles: it is handed out as the activation factory, and a client reaches
// RequestAsync by querying it for ISessionManagerStatics.
class FakeManagerFactory final : public FakeObject<IActivationFactory, ISessionManagerStatics> {
public:
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) override {
        *instance = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RequestAsync(IAsyncOperation<ISessionManager*>** operation) override {
        *operation = nullptr;
        // Counts over the whole process, not per factory, so a client that activates the class
        // again before retrying still moves past the failures.
        static std::atomic<int> requests{0};
        std::string request = scenario().request;
        // With request_failures at 2, the first two requests finish with an error, whatever the
        // scenario's request says, and the third follows it.
        if (++requests <= scenario().request_failures)
            request = "error";
        event_line("request\t" + request);
        // A refusal fails the call itself and leaves the operation null; "error" below hands out
        // an operation that later finishes with the same code. Clients meet these on two different
        // paths.
        if (request == "refuse")
            return E_ACCESSDENIED;
        auto* pending =
            new FakeAsyncOperation<ISessionManager*>("RequestAsync", scenario().marshal_handlers);
        // "hang" passes a negative delay, so its operation never finishes, while "null" succeeds
        // without a manager. Unlisted values count as success.
        if (request == "hang")
            pending->finish_after(-1, nullptr);
        else if (request == "error")
            pending->finish_after(scenario().delay_ms, nullptr, E_ACCESSDENIED);
        else if (request == "null")
            pending->finish_after(scenario().delay_ms, nullptr);
        else
            pending->finish_after(scenario().delay_ms, new FakeSessionManager());
        *operation = pending;
        return S_OK;
    }
};

} // namespace

// Used by FakeAsyncOperation as well, for cancellations and handlers it could not call. These
// lines go to a log apart from the events and carry no time.
void log_line(const std::string& line) {
    append(scenario().log_path, line);
}

} // namespace nowstrip::fake

// The entry point the runtime calls to activate the class. The out pointer is cleared before the
// name is checked, so a caller asking for another class gets null along with the error.
extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetActivationFactory(HSTRING class_id, IActivationFactory** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    UINT32 length = 0;
    const wchar_t* name = WindowsGetStringRawBuffer(class_id, &length);
    // Compared by length, not up to a terminator, so a name with an embedded null does not match
    // by its first part.
    if (std::wstring(name, length) != nowstrip::winrt_abi::MANAGER_CLASS)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The changes the test asked for count from here.
    nowstrip::fake::FakeWorld::get();
    *out = new nowstrip::fake::FakeManagerFactory();
    return S_OK;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID process_ends) {
    // The last parameter is null when the library is merely freed and non-null when the process
    // ends, so the total is written only in the second case.
    if (reason == DLL_PROCESS_DETACH && process_ends)
        nowstrip::fake::event_line("calls\t" + std::to_string(nowstrip::fake::calls.load()));
    return TRUE;
}

// The world's detached changes thread runs code from this library too, and nothing ever joins it.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    // Operations finish on threads of their own; never unload under them.
    return S_FALSE;
}
