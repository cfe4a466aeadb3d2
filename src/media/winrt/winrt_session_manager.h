#pragma once

#include "com_ref.h"
#include "media_service.h"
#include "winrt_abi.h"
#include "winrt_apartment.h"

namespace nowstrip {

// A GlobalSystemMediaTransportControlsSessionManager, used only on the thread that requested it.
// The request may have completed without a manager; then every listing is absent.
class WinrtSessionManager final : public SessionManager {
public:
    explicit WinrtSessionManager(ComRef<winrt_abi::ISessionManager> platform_manager);

    Reply<SessionList> sessions() override;

private:
    WinrtApartment apartment; // first, so it outlives the reference below
    ComRef<winrt_abi::ISessionManager> manager;
};

} // namespace nowstrip
