#pragma once

#include "com_ref.h"
#include "media_service.h"
#include "winrt_abi.h"
#include "winrt_apartment.h"

namespace nowstrip {

// One GlobalSystemMediaTransportControlsSession, used only on the thread that listed it.
class WinrtSession final : public MediaSession {
public:
    explicit WinrtSession(ComRef<winrt_abi::ISession> platform_session);

    Reply<std::string> app_id() override;
    Reply<int> playback_status() override;
    Reply<MediaProperties> media_properties() override;
    CallStatus send(Command command) override;

private:
    WinrtApartment apartment; // first, so it outlives the reference below
    ComRef<winrt_abi::ISession> session;
};

} // namespace nowstrip
