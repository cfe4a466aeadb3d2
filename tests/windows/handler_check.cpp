// The backend's completion handler as COM sees it: it must marshal through the free-threaded
// marshaler, so that a thread that unmarshals it calls it directly, even while the
// single-threaded thread that registered it is blocked waiting. Prints one line per check.

#include "com_ref.h"
#include "winrt_completion_handler.h"

#include <objbase.h>

#include <cstdio>
#include <thread>

using namespace nowstrip;
using Handler = WinrtCompletionHandler<boolean>;

namespace {

// CLSID_InProcFreeMarshaler, which MinGW declares but no import library defines.
constexpr GUID FREE_MARSHALER = {
    0x0000033a, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool check(const char* name, bool passed) {
    std::printf("%s\t%s\n", passed ? "ok" : "FAIL", name);
    return passed;
}

} // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        std::printf("could not enter a single-threaded apartment\n");
        return 1;
    }
    bool passed = true;
    {
        ComRef<Handler> handler(Handler::create());
        passed &= check("created", static_cast<bool>(handler));
        if (!handler)
            return 1;

        ComRef<IMarshal> marshal;
        const HRESULT hr = handler->QueryInterface(winrt_abi::IID_MARSHAL,
                                                   reinterpret_cast<void**>(marshal.put()));
        passed &= check("answers IMarshal", SUCCEEDED(hr) && marshal);
        if (marshal) {
            CLSID unmarshaler = {};
            marshal->GetUnmarshalClass(winrt_abi::AsyncIids<boolean>::handler, handler.get(),
                                       MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &unmarshaler);
            passed &= check("through the free-threaded marshaler",
                            IsEqualGUID(unmarshaler, FREE_MARSHALER));
            // aggregated: the marshaler's identity is the handler's
            ComRef<IUnknown> identity;
            marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.put()));
            passed &=
                check("same identity", identity.get() == static_cast<IUnknown*>(handler.get()));
        }

        // Registered on this single-threaded thread, called from a multithreaded one while this
        // thread is blocked and pumps no messages.
        IStream* stream = nullptr;
        passed &= check("marshals across threads",
                        SUCCEEDED(CoMarshalInterThreadInterfaceInStream(
                            winrt_abi::AsyncIids<boolean>::handler, handler.get(), &stream)));
        bool direct = false;
        std::thread runtime([stream, &direct, expected = handler.get()] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            winrt_abi::IAsyncOperationCompletedHandler<boolean>* called = nullptr;
            if (stream && SUCCEEDED(CoGetInterfaceAndReleaseStream(
                              stream, winrt_abi::AsyncIids<boolean>::handler,
                              reinterpret_cast<void**>(&called)))) {
                direct = called == expected;
                called->Invoke(nullptr, winrt_abi::AsyncStatus::completed);
                called->Release();
            }
            CoUninitialize();
        });
        const bool completed =
            WaitForSingleObject(handler->completed_event(), 1000) == WAIT_OBJECT_0;
        runtime.join();
        passed &= check("unmarshals to the handler itself", direct);
        passed &= check("called while the single-threaded caller waits", completed);
    }
    CoUninitialize();
    return passed ? 0 : 4;
}
