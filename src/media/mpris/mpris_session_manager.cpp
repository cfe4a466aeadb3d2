/*
 * Wraps each player of the latest published view in a session that shares the player's snapshot
 * and keeps the mirror thread object alive.
 */
#include "mpris_session_manager.h"

#include "mpris_mirror_thread.h"
#include "mpris_session.h"

namespace nowstrip {

MprisSessionManager::MprisSessionManager(std::shared_ptr<MprisMirrorThread> mirror_thread)
    : mirror(std::move(mirror_thread)) {}

Reply<SessionList> MprisSessionManager::sessions() {
    const auto view = mirror->view();
    // Kept distinct from a connected bus without players, which gives an empty list.
    if (!view->connected)
        return Reply<SessionList>::failed();
    SessionList list;
    list.reserve(view->players.size());
    for (const auto& player : view->players)
        list.push_back(std::make_unique<MprisSession>(mirror, player));
    return Reply<SessionList>::ok(std::move(list));
}

} // namespace nowstrip
