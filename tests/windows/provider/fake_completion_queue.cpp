/*
 * Keeps delayed jobs in a multimap sorted by due time and runs them one at a time on a single
 * detached thread, which the first post starts. post adds a job under the mutex and wakes that
 * thread, which otherwise sleeps until the earliest job is due. A job that blocks holds up those
 * behind it.
 */
#include "fake_completion_queue.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace nowstrip::fake {

namespace {

using Clock = std::chrono::steady_clock;

struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::multimap<Clock::time_point, std::function<void()>> jobs;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (jobs.empty()) {
                changed.wait(lock);
                continue;
            }
            const auto due = jobs.begin()->first;
            if (Clock::now() < due) {
                // A post also ends this wait, and the loop then reads the front again: a new 10 ms
                // job overtakes a waiting 500 ms one.
                changed.wait_until(lock, due);
                continue;
            }
            auto job = std::move(jobs.begin()->second);
            jobs.erase(jobs.begin());
            // Unlocked while the job runs, as a job that posts another would otherwise deadlock on
            // the mutex.
            lock.unlock();
            job();
            lock.lock();
        }
    }
};

Queue& queue() {
    // Never destroyed and never joined: the thread is still waiting when the process ends, and
    // a joinable std::thread destroyed at unload would terminate the process.
    static Queue* const instance = [] {
        auto* made = new Queue;
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *instance;
}

} // namespace

void FakeCompletionQueue::post(int delay_ms, std::function<void()> job) {
    Queue& target = queue();
    {
        std::lock_guard lock(target.mutex);
        target.jobs.emplace(Clock::now() + std::chrono::milliseconds(delay_ms), std::move(job));
    }
    target.changed.notify_one();
}

} // namespace nowstrip::fake
