/*
 * Starts one mirror thread on the first request and hands each caller a manager that shares it.
 * Availability is checked once, in the constructor; the mutex guards the stopped flag and the
 * mirror pointer, so that requests and stop() may come from different threads.
 */
#include "winrt_media_service.h"

#include "platform_media_service.h"
#include "winrt_activation.h"
#include "winrt_apartment.h"
#include "winrt_mirror_thread.h"
#include "winrt_session_manager.h"

namespace nowstrip {

WinrtMediaService::WinrtMediaService(WinrtTiming mirror_timing)
    : is_available(false)
    , timing(mirror_timing) {
    // The apartment is given back straight after the check, so a thread that Qt later makes
    // single-threaded is left as it was found.
    WinrtApartment apartment;
    is_available = apartment.ready() && manager_statics();
}

WinrtMediaService::~WinrtMediaService() {
    stop(WinrtMirrorThread::STOP_LIMIT);
}

std::unique_ptr<SessionManager> WinrtMediaService::request_manager() {
    if (!is_available)
        return nullptr;
    std::shared_ptr<WinrtMirrorThread> shared;
    {
        std::lock_guard lock(mutex);
        if (stopped)
            return nullptr;
        if (!mirror)
            mirror = WinrtMirrorThread::start_mirror(timing);
        // The copy keeps the mirror alive for the wait below, which runs without the lock so that
        // stop() is not held up by it.
        shared = mirror;
    }
    if (!shared)
        return nullptr;
    shared->wait_until_ready(SETTLE_LIMIT);
    return std::make_unique<WinrtSessionManager>(std::move(shared));
}

bool WinrtMediaService::stop(std::chrono::milliseconds limit) {
    std::shared_ptr<WinrtMirrorThread> shared;
    {
        std::lock_guard lock(mutex);
        // Set under the lock, so a later request cannot start a mirror that this stop would miss.
        stopped = true;
        shared = mirror;
    }
    return !shared || shared->stop(limit);
}

std::unique_ptr<MediaService> make_platform_media_service() {
    return std::make_unique<WinrtMediaService>();
}

} // namespace nowstrip
