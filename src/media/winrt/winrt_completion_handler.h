#pragma once

#include "winrt_abi.h"

#include <atomic>

namespace nowstrip {

// Completion handler that only signals a Win32 event, so the caller can wait with a time limit.
// It says it is agile: the runtime may then call it on whatever thread finishes the operation,
// instead of marshalling the call back to a single-threaded caller that is blocked waiting for
// it.
template <typename TResult>
class WinrtCompletionHandler final : public winrt_abi::IAsyncOperationCompletedHandler<TResult> {
public:
    // Null when no event could be created.
    static WinrtCompletionHandler* create() {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return event ? new WinrtCompletionHandler(event) : nullptr;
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
    ~WinrtCompletionHandler() { CloseHandle(event); }

    std::atomic<ULONG> references{1};
    HANDLE event;
};

} // namespace nowstrip
