#include "winrt_session_manager.h"

#include "winrt_session.h"

namespace nowstrip {

using namespace winrt_abi;

WinrtSessionManager::WinrtSessionManager(ComRef<ISessionManager> platform_manager)
    : manager(std::move(platform_manager)) {}

Reply<SessionList> WinrtSessionManager::sessions() {
    if (!manager)
        return Reply<SessionList>::absent();
    ComRef<ISessionVectorView> view;
    if (FAILED(manager->GetSessions(view.put())))
        return Reply<SessionList>::failed();
    if (!view)
        return Reply<SessionList>::absent();
    UINT32 size = 0;
    if (FAILED(view->get_Size(&size)))
        return Reply<SessionList>::failed();

    SessionList list;
    list.reserve(size);
    for (UINT32 index = 0; index < size; ++index) {
        ComRef<ISession> session;
        // One entry that cannot be reached spoils the whole listing.
        if (FAILED(view->GetAt(index, session.put())))
            return Reply<SessionList>::failed();
        list.push_back(session ? std::make_unique<WinrtSession>(std::move(session)) : nullptr);
    }
    return Reply<SessionList>::ok(std::move(list));
}

} // namespace nowstrip
