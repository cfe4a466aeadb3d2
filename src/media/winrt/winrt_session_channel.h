#pragma once

#include "media_service.h"
#include "win_event.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace nowstrip {

// What other threads ask of one session's watcher thread: reads, commands and its end. Asking
// never waits on the session; a command waits for it with a limit.
class WinrtSessionChannel {
public:
    // `stop`: set when the whole mirror stops; it ends every wait here.
    explicit WinrtSessionChannel(std::shared_ptr<const WinEvent> stop);

    // Asks for a read of the playback status, the media properties or both (any thread); asks
    // that meet before the watcher gets to them make one read.
    void ask(bool status, bool properties);
    // Runs the command on the watcher thread and waits for it, at most `limit`. Failed when the
    // watcher did not get to it by then (it is then dropped), or is gone.
    CallStatus send(Command command, std::chrono::milliseconds limit);
    // The watcher ends after what it is doing now.
    void retire();

    // The watcher thread's side.
    struct Reads {
        bool status = false;
        bool properties = false;
    };
    // Waits until something is asked; false once retired or the mirror stops.
    bool wait();
    // Runs the commands waiting, in order, each with `run`.
    void run_commands(const std::function<CallStatus(Command)>& run);
    // The reads asked for since the last call.
    Reads take_reads();

private:
    struct Job;

    std::shared_ptr<const WinEvent> stop;
    WinEvent wake{false};
    std::mutex mutex;
    Reads asked;
    std::deque<std::shared_ptr<Job>> commands;
    bool retired = false;
};

} // namespace nowstrip
