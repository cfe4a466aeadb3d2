#pragma once

#include "media_service.h"
#include "mpris_timing.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace nowstrip {

class MprisMirrorThread;

// MPRIS players on the D-Bus session bus. Available when a session bus address is known. The
// first request starts the one mirror of the players, which lasts until stop() and reconnects by
// itself whenever the bus is lost or was not there yet; every manager reads that mirror.
class MprisMediaService : public MediaService {
public:
    explicit MprisMediaService(MprisTiming timing = {});
    ~MprisMediaService() override;

    bool available() const override;
    // Waits (off the GUI thread) until the mirror has read the players once, or has just tried to
    // connect and could not, at most SETTLE_LIMIT; null while the bus cannot be reached.
    std::unique_ptr<SessionManager> request_manager() override;
    bool stop(std::chrono::milliseconds limit) override;

    static constexpr auto SETTLE_LIMIT = std::chrono::milliseconds(750);

private:
    bool bus_known;
    MprisTiming timing;
    std::mutex mutex;
    bool stopped = false;
    std::shared_ptr<MprisMirrorThread> mirror;
};

} // namespace nowstrip
