#pragma once

#include "media_service.h"

#include <QString>

#include <vector>

namespace nowstrip {

// What the mirror knows of one player, as of its last read or signal. Shared read-only between
// threads: a change makes a new one.
struct MprisPlayer {
    QString bus_name; // the well-known name, "org.mpris.MediaPlayer2.<id>"
    QString owner;    // the unique name of the connection that owns it
    // The owner's join order (":1.42" -> {1, 42}), then the order the mirror learnt the name.
    std::vector<qulonglong> order;
    QString identity; // the player's own display name; empty until read
    // Each failed until the player has first told it, by a read or a signal; a later read that
    // fails leaves it as it was.
    Reply<PlaybackStatus> status;
    Reply<MediaProperties> properties;
};

} // namespace nowstrip
