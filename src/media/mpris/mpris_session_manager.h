#pragma once

#include "media_service.h"

#include <memory>

namespace nowstrip {

class MprisMirrorThread;

// The players as the mirror last saw them, oldest connection first. Reading never waits on a
// player; while the bus is lost the listing fails.
class MprisSessionManager : public SessionManager {
public:
    explicit MprisSessionManager(std::shared_ptr<MprisMirrorThread> mirror);

    Reply<SessionList> sessions() override;

private:
    std::shared_ptr<MprisMirrorThread> mirror;
};

} // namespace nowstrip
