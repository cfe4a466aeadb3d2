#pragma once

#include "com_ref.h"
#include "winrt_abi.h"
#include "winrt_agile_delegate.h"

namespace nowstrip {

// Completion handler that only signals a Win32 event, so the caller can wait with a time limit.
template <typename TResult>
class WinrtCompletionHandler final
    : public WinrtAgileDelegate<winrt_abi::IAsyncOperationCompletedHandler<TResult>> {
public:
    // Null when no event or no marshaler could be created.
    static ComRef<WinrtCompletionHandler> create() {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!event)
            return {};
        ComRef<WinrtCompletionHandler> handler(new WinrtCompletionHandler(event));
        if (!handler->make_agile())
            return {};
        return handler;
    }

    HANDLE completed_event() const { return event; }

    HRESULT STDMETHODCALLTYPE Invoke(winrt_abi::IAsyncOperation<TResult>*,
                                     winrt_abi::AsyncStatus) override {
        SetEvent(event);
        return S_OK;
    }

private:
    explicit WinrtCompletionHandler(HANDLE completed)
        : WinrtAgileDelegate<winrt_abi::IAsyncOperationCompletedHandler<TResult>>(
              winrt_abi::AsyncIids<TResult>::handler)
        , event(completed) {}
    ~WinrtCompletionHandler() override { CloseHandle(event); }

    HANDLE event;
};

} // namespace nowstrip
