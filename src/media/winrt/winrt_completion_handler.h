#pragma once

#include "winrt_abi.h"

#include <objbase.h>

#include <atomic>

namespace nowstrip {

// Completion handler that only signals a Win32 event, so the caller can wait with a time limit.
// It is agile, as the runtime's own delegates are: it says so (IAgileObject) and it marshals
// through the free-threaded marshaler (IMarshal), so the runtime calls it on whatever thread
// finishes the operation instead of marshalling the call back to a single-threaded caller that
// is blocked waiting for it.
template <typename TResult>
class WinrtCompletionHandler final : public winrt_abi::IAsyncOperationCompletedHandler<TResult> {
public:
    // Null when no event or no marshaler could be created.
    static WinrtCompletionHandler* create() {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!event)
            return nullptr;
        auto* handler = new WinrtCompletionHandler(event);
        // aggregated: the marshaler's IUnknown calls count on the handler's references
        if (FAILED(CoCreateFreeThreadedMarshaler(static_cast<IUnknown*>(handler),
                                                 &handler->marshaler))) {
            handler->Release();
            return nullptr;
        }
        return handler;
    }

    HANDLE completed_event() const { return event; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) ||
            IsEqualIID(iid, winrt_abi::AsyncIids<TResult>::handler) ||
            IsEqualIID(iid, winrt_abi::IID_AGILE_OBJECT)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualIID(iid, winrt_abi::IID_MARSHAL) && marshaler)
            return marshaler->QueryInterface(iid, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Invoke(winrt_abi::IAsyncOperation<TResult>*,
                                     winrt_abi::AsyncStatus) override {
        SetEvent(event);
        return S_OK;
    }

private:
    explicit WinrtCompletionHandler(HANDLE completed)
        : event(completed) {}
    ~WinrtCompletionHandler() {
        if (marshaler)
            marshaler->Release();
        CloseHandle(event);
    }

    std::atomic<ULONG> references{1};
    HANDLE event;
    IUnknown* marshaler = nullptr; // the free-threaded marshaler's own (inner) IUnknown
};

} // namespace nowstrip
