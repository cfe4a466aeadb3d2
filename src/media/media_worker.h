#pragma once

#include "command_queue.h"
#include "media_service.h"
#include "now_playing.h"
#include "session_selection.h"

#include <QString>
#include <QThread>

#include <chrono>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace nowstrip {

// The poller: on its own thread, picks a media session every tick and hands a snapshot of it to
// the GUI thread through data_signal. Also sends transport commands, from a thread of their own.
class MediaWorker : public QThread {
    Q_OBJECT
public:
    static constexpr auto TICK_PAUSE = std::chrono::milliseconds(250);

    explicit MediaWorker(std::shared_ptr<MediaService> service);
    // Shuts down first: a QThread destroyed while running takes the process down.
    ~MediaWorker() override;

    static std::unique_ptr<MediaSession>
    get_valid_session(SessionManager& manager, const std::optional<std::string>& pinned = {},
                      PlayerChoices* choices = nullptr);
    // One tick's snapshot, or nothing when a call after the selection failed.
    static std::optional<NowPlaying> read_snapshot(SessionManager& manager,
                                                   const std::optional<std::string>& pinned = {},
                                                   PlayerChoices* choices = nullptr);

    // The application id that ticks and commands prefer from now on (see select_session); none
    // for the automatic rule. Any thread.
    void set_pinned(std::optional<std::string> app_id);
    std::optional<std::string> pinned() const;
    // The players the last tick saw that the user may pin, in list order. Any thread; never
    // waits on a player.
    PlayerChoices players() const;

    // "play", "pause", "next" or "prev" to the session selected when the command runs, with a
    // manager of its own. Returns at once: the command runs on the command thread, after those
    // sent before it. Any other word sends nothing.
    void send_command(const QString& word);
    // For tests: true once every command sent so far has finished, waiting at most `limit`.
    bool wait_for_commands(std::chrono::milliseconds limit);

    // Ends the poller after the call in progress and waits for it. Safe to call more than once.
    void stop();
    // Quit: stop(), and drops commands not yet started; a command already talking to a player
    // gets COMMAND_GRACE to finish, then is left to itself.
    void shut_down();

    // How long Quit waits for a command already talking to a player.
    static constexpr auto COMMAND_GRACE = std::chrono::milliseconds(200);

Q_SIGNALS:
    void data_signal(const nowstrip::NowPlaying& snapshot);

protected:
    void run() override;

private:
    void loop();
    // Sleeps one pause unless asked to stop; false once stopping.
    bool pause();

    std::shared_ptr<MediaService> service;
    CommandQueue commands;
    // Only the stop request crosses threads; the poller's data never does.
    std::mutex stop_mutex;
    std::condition_variable stop_wake;
    bool stop_requested = false;
    // The pin goes in from the GUI thread, the players seen come out to it.
    mutable std::mutex choice_mutex;
    std::optional<std::string> pinned_id;
    PlayerChoices seen_players;
};

} // namespace nowstrip
