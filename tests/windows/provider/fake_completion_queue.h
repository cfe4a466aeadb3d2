#pragma once

#include <functional>

namespace nowstrip::fake {

// Runs jobs after a delay on one thread that lives as long as the process, as the runtime's
// thread pool does. A thread per operation would still be ending when the caller, woken by the
// operation's completion, ends the process; Wine can crash when a thread exits while the
// process is being torn down.
class FakeCompletionQueue {
public:
    static void post(int delay_ms, std::function<void()> job);
};

} // namespace nowstrip::fake
