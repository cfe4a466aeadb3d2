// The delegates the backend hands to the runtime, as COM sees them: each answers its own
// interface id and marshals through the free-threaded marshaler, so that a thread that unmarshals
// it calls it directly, even while the single-threaded thread that registered it is blocked
// waiting. Prints one line per delegate and check.

#include "com_ref.h"
#include "win_event.h"
#include "winrt_completion_handler.h"
#include "winrt_event_handler.h"

#include <objbase.h>

#include <cstdio>
#include <string>
#include <thread>

using namespace nowstrip;
using namespace nowstrip::winrt_abi;

namespace {

// CLSID_InProcFreeMarshaler, which MinGW declares but no import library defines.
constexpr GUID FREE_MARSHALER = {
    0x0000033a, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool check(const std::string& delegate, const char* name, bool passed) {
    std::printf("%s\t%s\t%s\n", passed ? "ok" : "FAIL", delegate.c_str(), name);
    return passed;
}

// `call(raw)` invokes the delegate through its interface; `called` is set when it ran.
template <typename Interface, typename Call>
bool check_delegate(const std::string& name, const GUID& iid, ComRef<Interface> delegate,
                    HANDLE called, Call call) {
    bool passed = check(name, "created", static_cast<bool>(delegate));
    if (!delegate)
        return false;

    ComRef<IUnknown> as_itself;
    passed &=
        check(name, "answers its interface id",
              SUCCEEDED(delegate->QueryInterface(iid, reinterpret_cast<void**>(as_itself.put()))) &&
                  as_itself.get() == static_cast<IUnknown*>(delegate.get()));
    ComRef<IUnknown> agile;
    passed &= check(name, "answers IAgileObject",
                    SUCCEEDED(delegate->QueryInterface(IID_AGILE_OBJECT,
                                                       reinterpret_cast<void**>(agile.put()))));
    ComRef<IMarshal> marshal;
    const HRESULT hr =
        delegate->QueryInterface(IID_MARSHAL, reinterpret_cast<void**>(marshal.put()));
    passed &= check(name, "answers IMarshal", SUCCEEDED(hr) && marshal);
    if (marshal) {
        CLSID unmarshaler = {};
        marshal->GetUnmarshalClass(iid, delegate.get(), MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL,
                                   &unmarshaler);
        passed &= check(name, "through the free-threaded marshaler",
                        IsEqualGUID(unmarshaler, FREE_MARSHALER));
        // aggregated: the marshaler's identity is the delegate's
        ComRef<IUnknown> identity;
        marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.put()));
        passed &=
            check(name, "same identity", identity.get() == static_cast<IUnknown*>(delegate.get()));
    }

    // Registered on this single-threaded thread, called from a multithreaded one while this
    // thread is blocked and pumps no messages.
    IStream* stream = nullptr;
    passed &= check(name, "marshals across threads",
                    SUCCEEDED(CoMarshalInterThreadInterfaceInStream(iid, delegate.get(), &stream)));
    bool direct = false;
    std::thread runtime([stream, iid, &direct, &call, expected = delegate.get()] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Interface* unmarshaled = nullptr;
        if (stream && SUCCEEDED(CoGetInterfaceAndReleaseStream(
                          stream, iid, reinterpret_cast<void**>(&unmarshaled)))) {
            direct = unmarshaled == expected;
            call(unmarshaled);
            unmarshaled->Release();
        }
        CoUninitialize();
    });
    const bool completed = WaitForSingleObject(called, 1000) == WAIT_OBJECT_0;
    runtime.join();
    passed &= check(name, "unmarshals to the delegate itself", direct);
    passed &= check(name, "called while the single-threaded caller waits", completed);
    return passed;
}

template <typename TSender, typename TArgs> bool check_event_handler(const std::string& name) {
    using Handler = WinrtEventHandler<TSender, TArgs>;
    WinEvent called(true);
    return check_delegate<ITypedEventHandler<TSender, TArgs>>(
        name, EventIids<ITypedEventHandler<TSender, TArgs>>::handler,
        Handler::create([&called] { called.set(); }), called.handle(),
        [](ITypedEventHandler<TSender, TArgs>* handler) { handler->Invoke(nullptr, nullptr); });
}

} // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        std::printf("could not enter a single-threaded apartment\n");
        return 1;
    }
    bool passed = true;
    {
        const auto completion = WinrtCompletionHandler<boolean>::create();
        const HANDLE completed = completion ? completion->completed_event() : nullptr;
        passed &= check_delegate<IAsyncOperationCompletedHandler<boolean>>(
            "completion", AsyncIids<boolean>::handler, completion, completed,
            [](IAsyncOperationCompletedHandler<boolean>* handler) {
                handler->Invoke(nullptr, AsyncStatus::completed);
            });
        passed &=
            check_event_handler<ISessionManager, ISessionsChangedEventArgs>("SessionsChanged");
        passed &=
            check_event_handler<ISession, IPlaybackInfoChangedEventArgs>("PlaybackInfoChanged");
        passed &= check_event_handler<ISession, IMediaPropertiesChangedEventArgs>(
            "MediaPropertiesChanged");
    }
    CoUninitialize();
    return passed ? 0 : 4;
}
