#pragma once

#include "media_service.h"

namespace nowstrip {

// MPRIS players on the D-Bus session bus. Available when a session bus address is known; no
// connection is made until a manager is requested.
class MprisMediaService : public MediaService {
public:
    MprisMediaService();

    bool available() const override;
    std::unique_ptr<SessionManager> request_manager() override;

private:
    bool bus_known;
};

} // namespace nowstrip
