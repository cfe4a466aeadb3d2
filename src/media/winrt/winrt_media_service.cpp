#include "winrt_media_service.h"

#include "com_ref.h"
#include "platform_media_service.h"
#include "winrt_abi.h"
#include "winrt_apartment.h"
#include "winrt_await.h"
#include "winrt_session_manager.h"

namespace nowstrip {

using namespace winrt_abi;

namespace {

// The runtime must already be initialised on the calling thread.
ComRef<ISessionManagerStatics> manager_statics() {
    ComRef<ISessionManagerStatics> statics;
    HSTRING_HEADER header;
    HSTRING class_name = nullptr;
    if (FAILED(WindowsCreateStringReference(MANAGER_CLASS, ARRAYSIZE(MANAGER_CLASS) - 1, &header,
                                            &class_name)))
        return statics;
    if (FAILED(RoGetActivationFactory(class_name, IID_MANAGER_STATICS,
                                      reinterpret_cast<void**>(statics.put()))))
        statics.reset();
    return statics;
}

} // namespace

WinrtMediaService::WinrtMediaService()
    : is_available(false) {
    // The apartment is given back straight after the check, so a thread that Qt later makes
    // single-threaded is left as it was found.
    WinrtApartment apartment;
    is_available = apartment.ready() && manager_statics();
}

std::unique_ptr<SessionManager> WinrtMediaService::request_manager() {
    if (!is_available)
        return nullptr;
    WinrtApartment apartment;
    if (!apartment.ready())
        return nullptr;
    const auto statics = manager_statics();
    if (!statics)
        return nullptr;
    ComRef<IAsyncOperation<ISessionManager*>> operation;
    if (FAILED(statics->RequestAsync(operation.put())))
        return nullptr;
    ISessionManager* manager = nullptr;
    if (FAILED(await_result(operation.get(), &manager)))
        return nullptr;
    return std::make_unique<WinrtSessionManager>(ComRef<ISessionManager>(manager));
}

std::unique_ptr<MediaService> make_platform_media_service() {
    return std::make_unique<WinrtMediaService>();
}

} // namespace nowstrip
