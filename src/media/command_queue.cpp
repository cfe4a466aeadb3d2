/*
 * Callers put commands in a queue and one thread, started by the first post, takes them out in
 * order, picks a session for each and sends. The queue, its flags and the service live in a State
 * guarded by one mutex and owned jointly by the queue object and the thread, so the thread can
 * outlive the object.
 */
#include "command_queue.h"

#include "session_selection.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace nowstrip {

namespace {

struct PostedCommand {
    std::optional<Command> command;
    std::optional<std::string> pinned;
};

} // namespace

struct CommandQueue::State {
    std::shared_ptr<MediaService> service;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<PostedCommand> queue;
    // True from taking a command until it is done; without it, wait_idle would take an empty queue
    // for finished work.
    bool busy = false;
    bool stopping = false;
    // Lets stop() wait with a limit, which std::thread::join cannot do.
    bool finished = false;
};

CommandQueue::CommandQueue(std::shared_ptr<MediaService> service)
    : state(std::make_shared<State>()) {
    state->service = std::move(service);
}

CommandQueue::~CommandQueue() {
    // With no time to wait, a thread that has not finished is detached, since destroying a
    // joinable std::thread ends the process.
    stop(std::chrono::milliseconds(0));
}

void CommandQueue::post(std::optional<Command> command, std::optional<std::string> pinned) {
    {
        std::lock_guard lock(state->mutex);
        if (state->stopping)
            return;
        state->queue.push_back({command, std::move(pinned)});
    }
    // Started on the first command: a window that is never clicked needs no thread.
    if (!thread.joinable())
        thread = std::thread([shared = state] { run(shared); });
    state->wake.notify_all();
}

bool CommandQueue::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(state->mutex);
    return state->wake.wait_for(lock, limit,
                                [this] { return state->queue.empty() && !state->busy; });
}

void CommandQueue::close() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
        state->queue.clear();
    }
    state->wake.notify_all();
}

bool CommandQueue::stop(std::chrono::milliseconds limit) {
    close();
    // Either no thread was ever started, or an earlier stop() joined or detached it; left_running
    // keeps that earlier answer.
    if (!thread.joinable())
        return !left_running;
    std::unique_lock lock(state->mutex);
    const bool done = state->wake.wait_for(lock, limit, [this] { return state->finished; });
    lock.unlock();
    if (done) {
        thread.join();
    } else {
        thread.detach();
        left_running = true;
    }
    return done;
}

void CommandQueue::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (true) {
        state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
        if (state->stopping)
            break;
        // Copied out, so the values survive the pop that follows.
        const auto [command, pinned] = state->queue.front();
        state->queue.pop_front();
        state->busy = true;
        // Released during the platform calls, so that post() and close() never wait on a player.
        lock.unlock();
        if (auto manager = state->service->request_manager()) {
            if (auto session = select_session(*manager, pinned); session && command)
                session->send(*command);
        }
        lock.lock();
        state->busy = false;
        state->wake.notify_all();
    }
    state->finished = true;
    state->wake.notify_all();
}

} // namespace nowstrip
