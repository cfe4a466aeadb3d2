#pragma once

#include "media_service.h"

#include <memory>

namespace nowstrip {

class WinrtMirrorThread;

// The sessions as the mirror last saw them, in the platform's order. Reading never waits on a
// session; while the mirror has no manager from the platform the listing fails.
class WinrtSessionManager final : public SessionManager {
public:
    explicit WinrtSessionManager(std::shared_ptr<WinrtMirrorThread> mirror);

    Reply<SessionList> sessions() override;

private:
    std::shared_ptr<WinrtMirrorThread> mirror;
};

} // namespace nowstrip
