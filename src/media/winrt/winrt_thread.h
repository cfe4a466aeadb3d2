#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>

namespace nowstrip {

// A thread in the runtime's multithreaded apartment for as long as it runs. A thread that calls
// another process may be held there for ever, so it is only ever waited for with a limit, and it
// is left to itself when its owner goes first.
class WinrtThread {
public:
    using Clock = std::chrono::steady_clock;

    // Null when no thread could be started.
    static std::unique_ptr<WinrtThread> start(std::function<void()> body);
    // Does not wait.
    ~WinrtThread();
    WinrtThread(const WinrtThread&) = delete;
    WinrtThread& operator=(const WinrtThread&) = delete;

    // True once the thread has ended for good, waiting until `deadline` at most.
    bool wait_until(Clock::time_point deadline) const;

private:
    explicit WinrtThread(HANDLE thread)
        : handle(thread) {}

    HANDLE handle;
};

} // namespace nowstrip
