/*
 * Turns the mirror's last view into a list of sessions. The view is taken once, so the status and
 * the sessions belong together; a status other than ok is passed on with an empty list.
 */
#include "winrt_session_manager.h"

#include "winrt_mirror_thread.h"
#include "winrt_session.h"

namespace nowstrip {

WinrtSessionManager::WinrtSessionManager(std::shared_ptr<WinrtMirrorThread> mirror_thread)
    : mirror(std::move(mirror_thread)) {}

Reply<SessionList> WinrtSessionManager::sessions() {
    const auto view = mirror->view();
    if (view->listing != CallStatus::ok)
        return {view->listing, {}};
    SessionList list;
    list.reserve(view->sessions.size());
    for (const auto& session : view->sessions)
        list.push_back(std::make_unique<WinrtSession>(session));
    return Reply<SessionList>::ok(std::move(list));
}

} // namespace nowstrip
