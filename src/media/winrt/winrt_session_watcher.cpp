/*
 * Runs one session's watcher thread: it subscribes to two change events of the session, then loops
 * on the channel until that is retired or the mirror stops. An event does no reading itself; it
 * asks through the channel, and the loop reads on its own thread. Each round runs the waiting
 * commands, then takes the merged reads and sends at most one report of what they found. Calls
 * that the platform finishes later are awaited with the stop event at hand.
 */
#include "winrt_session_watcher.h"

#include "win_event.h"
#include "winrt_await.h"
#include "winrt_event_handler.h"
#include "winrt_event_revoker.h"
#include "winrt_session_channel.h"
#include "winrt_text.h"

namespace nowstrip {

using namespace winrt_abi;

namespace {

Reply<std::string> read_app_id(ISession& session) {
    HSTRING id = nullptr;
    if (FAILED(session.get_SourceAppUserModelId(&id)))
        return Reply<std::string>::failed();
    return Reply<std::string>::ok(take_utf8(id));
}

// Narrows the platform's states to playing, paused and stopped: opened and changing, for instance,
// both count as stopped.
PlaybackStatus playback_status_of(SessionPlaybackStatus status) {
    switch (status) {
    case SessionPlaybackStatus::playing:
        return PlaybackStatus::playing;
    case SessionPlaybackStatus::paused:
        return PlaybackStatus::paused;
    case SessionPlaybackStatus::closed:
    case SessionPlaybackStatus::opened:
    case SessionPlaybackStatus::changing:
    case SessionPlaybackStatus::stopped:
        break;
    }
    // A value this program does not know yet is not playing either.
    return PlaybackStatus::stopped;
}

// Absent when the platform hands over no playback info, as opposed to failed, where a call itself
// went wrong.
Reply<PlaybackStatus> read_status(ISession& session) {
    ComRef<ISessionPlaybackInfo> info;
    if (FAILED(session.GetPlaybackInfo(info.put())))
        return Reply<PlaybackStatus>::failed();
    if (!info)
        return Reply<PlaybackStatus>::absent();
    auto status = SessionPlaybackStatus::closed;
    if (FAILED(info->get_PlaybackStatus(&status)))
        return Reply<PlaybackStatus>::failed();
    return Reply<PlaybackStatus>::ok(playback_status_of(status));
}

// Starts the platform's asynchronous read and waits for its result, handing `stop` to the wait.
// Title and artist come together or not at all: when the artist fails, a title already read is
// dropped with it.
Reply<MediaProperties> read_properties(ISession& session, HANDLE stop) {
    ComRef<IAsyncOperation<ISessionMediaProperties*>> operation;
    if (FAILED(session.TryGetMediaPropertiesAsync(operation.put())))
        return Reply<MediaProperties>::failed();
    const auto awaited = await_result(operation.get(), stop);
    if (FAILED(awaited.hr))
        return Reply<MediaProperties>::failed();
    const auto& properties = awaited.value;
    if (!properties)
        return Reply<MediaProperties>::absent();

    HSTRING title = nullptr;
    if (FAILED(properties->get_Title(&title)))
        return Reply<MediaProperties>::failed();
    MediaProperties result;
    // take_utf8 also deletes the string, so the title is freed even when the artist's call fails
    // next.
    result.title = take_utf8(title);
    HSTRING artist = nullptr;
    if (FAILED(properties->get_Artist(&artist)))
        return Reply<MediaProperties>::failed();
    result.artist = take_utf8(artist);
    return Reply<MediaProperties>::ok(std::move(result));
}

CallStatus run_command(ISession& session, Command command, HANDLE stop) {
    ComRef<IAsyncOperation<boolean>> operation;
    // Stands for a command that matches no case: it then fails below instead of awaiting an
    // operation that was never made.
    HRESULT hr = E_INVALIDARG;
    switch (command) {
    case Command::play:
        hr = session.TryPlayAsync(operation.put());
        break;
    case Command::pause:
        hr = session.TryPauseAsync(operation.put());
        break;
    case Command::next:
        hr = session.TrySkipNextAsync(operation.put());
        break;
    case Command::previous:
        hr = session.TrySkipPreviousAsync(operation.put());
        break;
    }
    if (FAILED(hr))
        return CallStatus::failed;
    // Whether the session accepted the command is of no interest, only that it is done.
    return SUCCEEDED(await_result(operation.get(), stop).hr) ? CallStatus::ok : CallStatus::failed;
}

// A subscription to an event of the session that asks the watcher for a read of what it
// announces. Empty when it could not be made: the session is then still read by the safety net.
template <typename TArgs>
WinrtEventRevoker<ISession>
subscribe(const ComRef<ISession>& session, const std::weak_ptr<WinrtSessionChannel>& channel,
          bool status, bool properties,
          WinrtEventRevoker<ISession>::Add<ITypedEventHandler<ISession, TArgs>> add,
          WinrtEventRevoker<ISession>::Remove remove) {
    // Held weakly: an event raised after the watcher has gone finds nobody to tell.
    const auto handler = WinrtEventHandler<ISession, TArgs>::create([channel, status, properties] {
        // The lock keeps the channel alive for the length of the call. The flags were fixed at
        // subscription: a playback change asks for the status alone, a media change for the
        // properties alone.
        if (const auto alive = channel.lock())
            alive->ask(status, properties);
    });
    return WinrtEventRevoker<ISession>::subscribe<ITypedEventHandler<ISession, TArgs>>(
        session, add, remove, handler.get());
}

void watch(const ComRef<ISession>& watched, const WinrtSessionKey& key, std::uint64_t generation,
           const std::shared_ptr<WinrtSessionChannel>& channel, HANDLE stop,
           const WinrtSessionWatcher::Reporter& report) {
    // Subscribed before the first read, so that no change falls between the two; removed when
    // the watch ends, before the session is let go.
    const auto playback = subscribe<IPlaybackInfoChangedEventArgs>(
        watched, channel, true, false, &ISession::add_PlaybackInfoChanged,
        &ISession::remove_PlaybackInfoChanged);
    const auto media = subscribe<IMediaPropertiesChangedEventArgs>(
        watched, channel, false, true, &ISession::add_MediaPropertiesChanged,
        &ISession::remove_MediaPropertiesChanged);
    ISession& session = *watched.get();

    bool app_id_known = false;
    // Subscribing reads nothing by itself: the first round comes with the first ask or command.
    while (channel->wait()) {
        channel->run_commands([&](Command command) { return run_command(session, command, stop); });
        // Taken after the commands, so a change whose event came in while they ran is read in this
        // same round.
        const auto reads = channel->take_reads();
        // A round with commands alone ends here, unless the application is still unknown: its
        // report then carries just the application.
        if (app_id_known && !reads.status && !reads.properties)
            continue;
        WinrtSessionReport found;
        found.key = key;
        found.generation = generation;
        // A session's application never changes: asked until it is known.
        if (!app_id_known) {
            found.app_id = read_app_id(session);
            // A failed read is still reported, and tried again in the next round.
            app_id_known = found.app_id->status != CallStatus::failed;
        }
        if (reads.status)
            found.status = read_status(session);
        if (reads.properties)
            found.properties = read_properties(session, stop);
        report(std::move(found));
    }
}

} // namespace

std::unique_ptr<WinrtSessionWatcher>
WinrtSessionWatcher::start(ComRef<ISession> session, WinrtSessionKey key, std::uint64_t generation,
                           std::shared_ptr<const WinEvent> stop, Reporter report) {
    auto channel = std::make_shared<WinrtSessionChannel>(stop);
    // The thread's own copies keep the session, the channel and the stop event alive, so the raw
    // handle given to watch stays valid even after the returned watcher is gone. Destroying that
    // watcher does not end the loop; retire() on the channel or the stop does.
    auto thread = WinrtThread::start([session, key, generation, channel, stop, report] {
        watch(session, key, generation, channel, stop->handle(), report);
    });
    if (!thread)
        return nullptr;
    return std::unique_ptr<WinrtSessionWatcher>(
        new WinrtSessionWatcher(std::move(channel), std::move(thread)));
}

WinrtSessionWatcher::WinrtSessionWatcher(std::shared_ptr<WinrtSessionChannel> channel,
                                         std::unique_ptr<WinrtThread> watcher_thread)
    : mailbox(std::move(channel))
    , thread(std::move(watcher_thread)) {}

} // namespace nowstrip
