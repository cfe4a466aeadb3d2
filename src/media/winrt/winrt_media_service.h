#pragma once

#include "media_service.h"

namespace nowstrip {

// The Windows media-session service (Windows.Media.Control), reached through the runtime's raw
// ABI. Any thread may request managers; each manager and its sessions stay on that thread.
class WinrtMediaService final : public MediaService {
public:
    // Settles availability: whether the manager class can be activated on this thread.
    WinrtMediaService();

    bool available() const override { return is_available; }
    std::unique_ptr<SessionManager> request_manager() override;

private:
    bool is_available;
};

} // namespace nowstrip
