#pragma once

#include "media_service.h"
#include "mpris_timing.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace nowstrip {

class MprisMirrorThread;

// MPRIS players on the D-Bus session bus. Available when a session bus address is known. The
// first manager starts the mirror of the players; every manager reads that one mirror, which
// lives as long as some manager does.
class MprisMediaService : public MediaService {
public:
    explicit MprisMediaService(MprisTiming timing = {});

    bool available() const override;
    // Waits (off the GUI thread) until the mirror has read the players once, at most
    // SETTLE_LIMIT; null when the bus cannot be reached.
    std::unique_ptr<SessionManager> request_manager() override;

    static constexpr auto SETTLE_LIMIT = std::chrono::milliseconds(750);

private:
    bool bus_known;
    MprisTiming timing;
    std::mutex mutex;
    std::weak_ptr<MprisMirrorThread> mirror;
};

} // namespace nowstrip
