#pragma once

#include "media_service.h"
#include "winrt_session_state.h"

#include <chrono>
#include <memory>

namespace nowstrip {

// One session as the mirror saw it when listed; commands go to the session's own thread.
class WinrtSession final : public MediaSession {
public:
    explicit WinrtSession(std::shared_ptr<const WinrtSessionState> seen);

    Reply<std::string> app_id() override { return state->app_id; }
    Reply<PlaybackStatus> playback_status() override { return state->status; }
    Reply<MediaProperties> media_properties() override { return state->properties; }
    // Waits until the session has taken the command, at most COMMAND_LIMIT.
    CallStatus send(Command command) override;

    // A read in progress on the session's thread, then the command's own wait.
    static constexpr auto COMMAND_LIMIT = std::chrono::milliseconds(2000);

private:
    std::shared_ptr<const WinrtSessionState> state;
};

} // namespace nowstrip
