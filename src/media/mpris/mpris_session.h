#pragma once

#include "media_service.h"
#include "mpris_player.h"

#include <memory>

namespace nowstrip {

class MprisMirrorThread;

// One player as the mirror saw it when listed; commands go to its well-known name.
class MprisSession : public MediaSession {
public:
    MprisSession(std::shared_ptr<MprisMirrorThread> mirror,
                 std::shared_ptr<const MprisPlayer> player);

    Reply<std::string> app_id() override;
    // The player's Identity property, absent until read or when empty.
    Reply<std::string> display_name() override;
    Reply<PlaybackStatus> playback_status() override;
    Reply<MediaProperties> media_properties() override;
    // Returns once the call is on its way; the player's answer is not waited for.
    CallStatus send(Command command) override;

private:
    std::shared_ptr<MprisMirrorThread> mirror;
    std::shared_ptr<const MprisPlayer> player;
};

} // namespace nowstrip
