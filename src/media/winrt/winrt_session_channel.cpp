/*
 * Hands reads and commands from any thread to the one thread that serves a session. ask and send
 * leave their request under the mutex and set `wake`; the watcher loops over wait, run_commands
 * and take_reads. Reads merge into two flags, while commands queue as jobs, whose stage settles
 * whether the sender or the watcher got there first.
 */
#include "winrt_session_channel.h"

#include <atomic>
#include <utility>

namespace nowstrip {

// Shared by the sender and the queue, so it lives on when the sender leaves early. Its stage
// leaves waiting just once: either the watcher makes it running or the sender makes it dropped.
struct WinrtSessionChannel::Job {
    enum Stage { waiting, running, dropped };

    explicit Job(Command what)
        : command(what) {}

    const Command command;
    WinEvent done{true};
    std::atomic<Stage> stage{waiting};
    CallStatus result = CallStatus::failed; // written before `done` is set
};

WinrtSessionChannel::WinrtSessionChannel(std::shared_ptr<const WinEvent> stop_event)
    : stop(std::move(stop_event)) {}

void WinrtSessionChannel::ask(bool status, bool properties) {
    {
        std::lock_guard lock(mutex);
        asked.status = asked.status || status;
        asked.properties = asked.properties || properties;
    }
    wake.set();
}

CallStatus WinrtSessionChannel::send(Command command, std::chrono::milliseconds limit) {
    auto job = std::make_shared<Job>(command);
    if (!job->done)
        return CallStatus::failed;
    {
        std::lock_guard lock(mutex);
        if (retired)
            return CallStatus::failed;
        commands.push_back(job);
    }
    wake.set();
    const HANDLE waits[] = {job->done.handle(), stop->handle()};
    if (WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0)
        return job->result;
    // Not started by now: a command that ran much later than its click would surprise the user.
    auto expected = Job::waiting;
    // Does not succeed once the watcher has moved the job to running.
    if (job->stage.compare_exchange_strong(expected, Job::dropped))
        return CallStatus::failed;
    // Under way after all; it has its own time limit.
    return WaitForSingleObject(job->done.handle(), 0) == WAIT_OBJECT_0 ? job->result
                                                                       : CallStatus::failed;
}

void WinrtSessionChannel::retire() {
    {
        std::lock_guard lock(mutex);
        retired = true;
    }
    wake.set();
}

bool WinrtSessionChannel::wait() {
    const HANDLE waits[] = {wake.handle(), stop->handle()};
    // The state is looked at before each wait and again after it, so a request left earlier is
    // found at once, and a wake-up with nothing to do waits again.
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (retired || stop->is_set())
                return false;
            if (asked.status || asked.properties || !commands.empty())
                return true;
        }
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
}

void WinrtSessionChannel::run_commands(const std::function<CallStatus(Command)>& run) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex);
            // Checked before each job, so a retire during one command leaves the rest unrun; their
            // senders wait out their limit or the stop.
            if (commands.empty() || retired)
                return;
            job = std::move(commands.front());
            commands.pop_front();
        }
        auto expected = Job::waiting;
        if (!job->stage.compare_exchange_strong(expected, Job::running))
            continue; // its sender gave up on it
        job->result = run(job->command);
        job->done.set();
    }
}

WinrtSessionChannel::Reads WinrtSessionChannel::take_reads() {
    std::lock_guard lock(mutex);
    return std::exchange(asked, Reads{});
}

} // namespace nowstrip
