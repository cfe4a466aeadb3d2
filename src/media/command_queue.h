#pragma once

#include "media_service.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace nowstrip {

// Runs transport commands one after another on a thread of its own, so that a click never waits
// on the platform or on a player. Each command selects its session when its turn comes.
class CommandQueue {
public:
    explicit CommandQueue(std::shared_ptr<MediaService> service);
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Null: no command, but the manager request and the selection take place all the same.
    // `pinned`: the player pinned when the command was given (see select_session).
    void post(std::optional<Command> command, std::optional<std::string> pinned = {});
    // True once every posted command has finished, waiting at most `limit`.
    bool wait_idle(std::chrono::milliseconds limit);
    // Drops commands not yet started and refuses new ones; the one in progress goes on.
    void close();
    // close(), then waits at most `limit` for the command in progress. False when it takes
    // longer: it finishes on its own, holding only what it shares with no one else.
    bool stop(std::chrono::milliseconds limit);

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state;
    std::thread thread;
    bool left_running = false;
};

} // namespace nowstrip
