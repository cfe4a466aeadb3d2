#pragma once

#include "media_service.h"
#include "winrt_timing.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace nowstrip {

class WinrtMirrorThread;

// The Windows media-session service (Windows.Media.Control), reached through the runtime's raw
// ABI. The first request starts the one mirror of the sessions, which lasts until stop() and asks
// for the platform's manager until it gets one; every manager reads that mirror, from any thread.
class WinrtMediaService final : public MediaService {
public:
    // Settles availability: whether the manager class can be activated on this thread.
    explicit WinrtMediaService(WinrtTiming timing = {});
    ~WinrtMediaService() override;

    bool available() const override { return is_available; }
    // Waits (off the GUI thread) until the mirror's first look at the platform is in, at most
    // SETTLE_LIMIT. Until the platform's manager has come, its listing fails: the strip shows no
    // session meanwhile, and follows the sessions as soon as the manager comes.
    std::unique_ptr<SessionManager> request_manager() override;
    bool stop(std::chrono::milliseconds limit) override;

    static constexpr auto SETTLE_LIMIT = std::chrono::milliseconds(750);

private:
    bool is_available;
    WinrtTiming timing;
    std::mutex mutex;
    bool stopped = false;
    std::shared_ptr<WinrtMirrorThread> mirror;
};

} // namespace nowstrip
