#pragma once

#include "com_ref.h"
#include "winrt_abi.h"
#include "winrt_completion_handler.h"

namespace nowstrip {

// How long a session's asynchronous operation is waited for; a slow one is cancelled and counts
// as failed.
inline constexpr DWORD ASYNC_TIMEOUT_MS = 1000;

// Waits for the operation and takes its result: at most `timeout_ms`, and not past the moment
// `stop` (when given) is set. Returns the operation's error, ERROR_CANCELLED, or ERROR_TIMEOUT
// after cancelling it, when there is no result.
template <typename TResult>
HRESULT await_result(winrt_abi::IAsyncOperation<TResult>* operation, TResult* result,
                     HANDLE stop = nullptr, DWORD timeout_ms = ASYNC_TIMEOUT_MS) {
    if (!operation)
        return E_POINTER;
    ComRef<winrt_abi::IAsyncInfo> info;
    HRESULT hr =
        operation->QueryInterface(winrt_abi::IID_ASYNC_INFO, reinterpret_cast<void**>(info.put()));
    if (FAILED(hr))
        return hr;
    if (!info)
        return E_NOINTERFACE;

    ComRef<WinrtCompletionHandler<TResult>> handler(WinrtCompletionHandler<TResult>::create());
    // A failed allocation leaves no error code behind: HRESULT_FROM_WIN32(0) would be success.
    if (!handler) {
        const DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? E_OUTOFMEMORY : HRESULT_FROM_WIN32(error);
    }
    // An operation that has finished already calls the handler from inside put_Completed.
    hr = operation->put_Completed(handler.get());
    if (FAILED(hr))
        return hr;

    const HANDLE waits[] = {handler->completed_event(), stop};
    const DWORD woken = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, timeout_ms);
    auto status = winrt_abi::AsyncStatus::started;
    if (woken != WAIT_OBJECT_0) {
        // The handler may still be missed by an operation that finished meanwhile; trust the
        // status over the event.
        hr = info->get_Status(&status);
        if (FAILED(hr) || status == winrt_abi::AsyncStatus::started) {
            info->Cancel();
            return HRESULT_FROM_WIN32(woken == WAIT_OBJECT_0 + 1 ? ERROR_CANCELLED : ERROR_TIMEOUT);
        }
    } else {
        hr = info->get_Status(&status);
        if (FAILED(hr))
            return hr;
    }

    switch (status) {
    case winrt_abi::AsyncStatus::completed:
        return operation->GetResults(result);
    case winrt_abi::AsyncStatus::error: {
        HRESULT error = E_FAIL;
        if (FAILED(info->get_ErrorCode(&error)) || SUCCEEDED(error))
            error = E_FAIL;
        return error;
    }
    case winrt_abi::AsyncStatus::canceled:
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    case winrt_abi::AsyncStatus::started:
        break;
    }
    return E_UNEXPECTED;
}

} // namespace nowstrip
