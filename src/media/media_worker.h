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
    // After a failed manager request (no session bus yet, say), the poller asks again this much
    // later: soon enough to show a player that comes up, calm enough to cost nothing.
    static constexpr auto REQUEST_RETRY = std::chrono::milliseconds(2000);
    // How long Quit waits for the whole media side to stop.
    static constexpr auto QUIT_LIMIT = std::chrono::milliseconds(400);

    explicit MediaWorker(std::shared_ptr<MediaService> service);
    // Ends the commands and the poller first: a QThread destroyed while running takes the process
    // down. The service, which others may share, goes on.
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
    // Quit: ends the poller, the commands (dropping those not yet started) and what the service
    // runs on its own, waiting QUIT_LIMIT for them altogether.
    void shut_down();
    // After shut_down: false when part of the media side is still held in a platform call. The
    // process must then end without running static destructors under it.
    bool ended() const { return all_ended; }

Q_SIGNALS:
    void data_signal(const nowstrip::NowPlaying& snapshot);

protected:
    void run() override;

private:
    void loop();
    void ask_to_stop();
    // Sleeps this long unless asked to stop; false once stopping.
    bool pause(std::chrono::milliseconds length);

    std::shared_ptr<MediaService> service;
    CommandQueue commands;
    // Only the stop request crosses threads; the poller's data never does.
    std::mutex stop_mutex;
    std::condition_variable stop_wake;
    bool stop_requested = false;
    bool all_ended = false;
    // The pin goes in from the GUI thread, the players seen come out to it.
    mutable std::mutex choice_mutex;
    std::optional<std::string> pinned_id;
    PlayerChoices seen_players;
};

} // namespace nowstrip
