/*
 * Starts a thread that runs one function inside an apartment, and waits for its end up to a
 * deadline. The function travels to the new thread as a heap object, which that thread then owns.
 */
#include "winrt_thread.h"

#include "winrt_apartment.h"

#include <process.h>

#include <algorithm>

namespace nowstrip {

namespace {

unsigned __stdcall thread_entry(void* argument) {
    // Outlives everything the body holds, so the runtime is given back last.
    WinrtApartment apartment;
    const std::unique_ptr<std::function<void()>> body(
        static_cast<std::function<void()>*>(argument));
    (*body)();
    return 0;
}

} // namespace

std::unique_ptr<WinrtThread> WinrtThread::start(std::function<void()> body) {
    auto* argument = new std::function<void()>(std::move(body));
    const auto handle = _beginthreadex(nullptr, 0, thread_entry, argument, 0, nullptr);
    if (handle == 0) {
        // No thread took it over, so it is still owned here.
        delete argument;
        return nullptr;
    }
    return std::unique_ptr<WinrtThread>(new WinrtThread(reinterpret_cast<HANDLE>(handle)));
}

WinrtThread::~WinrtThread() {
    CloseHandle(handle);
}

bool WinrtThread::wait_until(Clock::time_point deadline) const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already past, say by 50 ms, gives 0 and just checks; the upper bound keeps a far
    // one from turning into INFINITE.
    const auto wait_ms = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, INFINITE - 1));
    return WaitForSingleObject(handle, wait_ms) == WAIT_OBJECT_0;
}

} // namespace nowstrip
