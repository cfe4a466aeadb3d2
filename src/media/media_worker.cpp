/*
 * Polls the media sessions on a thread of its own and emits a snapshot per tick, while commands go
 * through a CommandQueue. Both sides use the same service but separate managers. The GUI reaches
 * the poller through two mutexes, one for the stop request and one for the pin and the players
 * seen. Shutting down means raising the stop flag, which also cuts short the sleep between ticks,
 * and then waiting for the thread.
 */
#include "media_worker.h"

#include "media_log.h"
#include "session_selection.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace nowstrip {

namespace {

struct CommandWord {
    const char* word;
    Command command;
};

constexpr std::array<CommandWord, 4> COMMAND_WORDS = {{
    {"play", Command::play},
    {"pause", Command::pause},
    {"next", Command::next},
    {"prev", Command::previous},
}};

QString text_or_unknown(const std::string& text) {
    return text.empty() ? QStringLiteral("Unknown") : QString::fromStdString(text);
}

} // namespace

// The queue is built from the member, not from the parameter already moved from; this relies on
// service being declared before commands.
MediaWorker::MediaWorker(std::shared_ptr<MediaService> media_service)
    : QThread(nullptr)
    , service(std::move(media_service))
    , commands(service) {
    // Needed for the snapshot to travel in a queued signal from the poller to another thread.
    qRegisterMetaType<NowPlaying>();
}

MediaWorker::~MediaWorker() {
    // Waits at most QUIT_LIMIT for the command in progress, whereas the stop() after it waits for
    // the poller without a limit.
    commands.stop(QUIT_LIMIT);
    stop();
}

std::unique_ptr<MediaSession>
MediaWorker::get_valid_session(SessionManager& manager, const std::optional<std::string>& pinned,
                               PlayerChoices* choices) {
    return select_session(manager, pinned, choices);
}

std::optional<NowPlaying> MediaWorker::read_snapshot(SessionManager& manager,
                                                     const std::optional<std::string>& pinned,
                                                     PlayerChoices* choices) {
    NowPlaying snapshot;
    const auto session = get_valid_session(manager, pinned, choices);
    // No session is a good answer: the default snapshot is returned and gets emitted. A failed
    // call returns nothing instead, so loop() emits nothing and the last snapshot stands.
    if (!session)
        return snapshot;

    const auto properties = session->media_properties();
    if (properties.status == CallStatus::failed)
        return std::nullopt;
    if (properties.status == CallStatus::ok) {
        snapshot.title = text_or_unknown(properties.value.title);
        snapshot.artist = text_or_unknown(properties.value.artist);
    }

    const auto status = session->playback_status();
    if (status.status == CallStatus::failed)
        return std::nullopt;
    // The strip tells playing from not: a stopped session shows as a paused one.
    if (status.status == CallStatus::ok)
        snapshot.status = status.value == PlaybackStatus::playing ? PlaybackState::playing
                                                                  : PlaybackState::paused;
    return snapshot;
}

void MediaWorker::send_command(const QString& word) {
    if (!service->available())
        return;
    std::optional<Command> command;
    for (const auto& entry : COMMAND_WORDS) {
        if (word == QLatin1String(entry.word)) {
            command = entry.command;
            break;
        }
    }
    // The pin is read now, so changing it later does not redirect a command still in the queue. An
    // unknown word is posted as a null command.
    commands.post(command, pinned());
}

void MediaWorker::set_pinned(std::optional<std::string> app_id) {
    std::lock_guard lock(choice_mutex);
    pinned_id = std::move(app_id);
}

std::optional<std::string> MediaWorker::pinned() const {
    std::lock_guard lock(choice_mutex);
    return pinned_id;
}

PlayerChoices MediaWorker::players() const {
    std::lock_guard lock(choice_mutex);
    return seen_players;
}

bool MediaWorker::wait_for_commands(std::chrono::milliseconds limit) {
    return commands.wait_idle(limit);
}

void MediaWorker::ask_to_stop() {
    {
        // Set under the mutex so that the request cannot slip in between the poller's test of the
        // flag and its sleep, which would delay the stop by a whole pause.
        std::lock_guard lock(stop_mutex);
        stop_requested = true;
    }
    stop_wake.notify_all();
}

void MediaWorker::stop() {
    ask_to_stop();
    // Bounded by the backend's call timeouts: the tick in progress finishes, no other starts.
    wait();
}

void MediaWorker::shut_down() {
    using std::chrono::milliseconds;
    // One deadline for all three waits: if the service takes 300 of the 400 ms, the commands and
    // the poller share the remaining 100.
    const auto deadline = std::chrono::steady_clock::now() + QUIT_LIMIT;
    const auto left = [&] {
        // Held at zero, so that a deadline already passed means no wait rather than a negative
        // one.
        return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(
                                             deadline - std::chrono::steady_clock::now()));
    };
    // Everything is told first, so that all of it winds down at once.
    commands.close();
    ask_to_stop();
    const bool service_ended = service->stop(left());
    const bool commands_ended = commands.stop(left());
    const bool poller_ended = wait(QDeadlineTimer(left()));
    // The three results are gathered before they are combined, so one part running late does not
    // keep the others from being stopped.
    all_ended = service_ended && commands_ended && poller_ended;
}

void MediaWorker::run() {
    if (!service->available()) {
        qCWarning(media_log,
                  "Media sessions cannot be reached on this system: no player is shown.");
        return;
    }
    loop();
}

void MediaWorker::loop() {
    auto manager = service->request_manager();
    while (!manager) {
        // A stop request during the retry wait ends the poller before it has read anything.
        if (!pause(REQUEST_RETRY))
            return;
        manager = service->request_manager();
    }
    do {
        PlayerChoices choices;
        const auto snapshot = read_snapshot(*manager, pinned(), &choices);
        {
            std::lock_guard lock(choice_mutex);
            // The list was filled without the lock, which is held just for this move, so players()
            // does not wait on a slow session. It is stored even when the snapshot failed.
            seen_players = std::move(choices);
        }
        if (snapshot)
            Q_EMIT data_signal(*snapshot);
    } while (pause(TICK_PAUSE));
}

bool MediaWorker::pause(std::chrono::milliseconds length) {
    std::unique_lock lock(stop_mutex);
    // The wait gives the flag's value when it ends: a full pause without a request gives false, so
    // the result is true and polling goes on. A request made before the call returns at once.
    return !stop_wake.wait_for(lock, length, [this] { return stop_requested; });
}

} // namespace nowstrip
