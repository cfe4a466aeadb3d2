#pragma once

#include "media_service.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nowstrip {

class WinrtSessionChannel;

// What the mirror knows of one session, as of its last read. Shared read-only between threads: a
// change makes a new one.
struct WinrtSessionState {
    // Each failed until the session has first told it; a later read that fails leaves it as it was.
    Reply<std::string> app_id;
    Reply<PlaybackStatus> status;
    Reply<MediaProperties> properties;
    // Where commands for it go.
    std::shared_ptr<WinrtSessionChannel> channel;
};

// The sessions as of now, in the platform's order.
struct WinrtView {
    // Failed while there is no manager (not asked yet, or its request failed), absent when the
    // request came back without one.
    CallStatus listing = CallStatus::failed;
    std::uint64_t attempts = 0; // manager requests finished so far
    // The first look at the platform is in: the first manager request failed, or the sessions
    // first listed have been read (or did not answer in time).
    bool settled = false;
    std::vector<std::shared_ptr<const WinrtSessionState>> sessions;
};

} // namespace nowstrip
