#pragma once

#include <functional>

namespace nowstrip::fake {

// Runs jobs after a delay on one thread that lives as long as the process, as the runtime's
// thread pool does. A thread per operation would still be ending when the caller, woken by the
// operation's completion, ends the process, and under Wine 8 a process whose threads end while
// it exits is now and then killed by a signal; threads that are waiting at exit are not.
class FakeCompletionQueue {
public:
    static void post(int delay_ms, std::function<void()> job);
};

} // namespace nowstrip::fake
