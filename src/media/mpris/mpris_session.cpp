/*
 * Answers questions about one player from the snapshot it was made with, so the answers stay the
 * same for the session's lifetime; only commands go through the live mirror thread, addressed by
 * bus name.
 */
#include "mpris_session.h"

#include "mpris_mirror_thread.h"
#include "mpris_names.h"

namespace nowstrip {

MprisSession::MprisSession(std::shared_ptr<MprisMirrorThread> mirror_thread,
                           std::shared_ptr<const MprisPlayer> seen)
    : mirror(std::move(mirror_thread))
    , player(std::move(seen)) {}

Reply<std::string> MprisSession::app_id() {
    // "org.mpris.MediaPlayer2.abc" gives "abc"; the mirror admits only names longer than the
    // prefix, so something is always left.
    return Reply<std::string>::ok(player->bus_name.mid(MPRIS_PREFIX.size()).toStdString());
}

Reply<std::string> MprisSession::display_name() {
    if (player->identity.isEmpty())
        return Reply<std::string>::absent();
    return Reply<std::string>::ok(player->identity.toStdString());
}

Reply<PlaybackStatus> MprisSession::playback_status() {
    return player->status;
}

Reply<MediaProperties> MprisSession::media_properties() {
    return player->properties;
}

CallStatus MprisSession::send(Command command) {
    QString method;
    switch (command) {
    case Command::play:
        method = QStringLiteral("Play");
        break;
    case Command::pause:
        method = QStringLiteral("Pause");
        break;
    case Command::next:
        method = QStringLiteral("Next");
        break;
    case Command::previous:
        method = QStringLiteral("Previous");
        break;
    }
    // Here ok means that the message was queued on the bus, not that the player obeyed.
    return mirror->send(player->bus_name, method) ? CallStatus::ok : CallStatus::failed;
}

} // namespace nowstrip
