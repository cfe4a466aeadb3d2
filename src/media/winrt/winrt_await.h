#pragma once

#include "com_ref.h"
#include "winrt_abi.h"
#include "winrt_completion_handler.h"

namespace nowstrip {

// How long a session's asynchronous operation is waited for; a slow one is cancelled and counts
// as failed.
inline constexpr DWORD ASYNC_TIMEOUT_MS = 1000;

// What an operation's result is kept in: a reference of our own for an interface, else the value.
template <typename TResult> struct AwaitedValue { using Type = TResult; };
template <typename Interface> struct AwaitedValue<Interface*> { using Type = ComRef<Interface>; };

// An operation's outcome: `value` holds its result when `hr` succeeded (an interface result may
// still be null).
template <typename TResult> struct Awaited {
    HRESULT hr = E_UNEXPECTED;
    typename AwaitedValue<TResult>::Type value{};
};

namespace detail {

template <typename T> T* result_slot(T& value) {
    return &value;
}
template <typename Interface> Interface** result_slot(ComRef<Interface>& value) {
    return value.put();
}

// Waits as await_result does; S_OK once the operation has completed and its result can be taken.
template <typename TResult>
HRESULT await_completion(winrt_abi::IAsyncOperation<TResult>* operation, HANDLE stop,
                         DWORD timeout_ms) {
    if (!operation)
        return E_POINTER;
    ComRef<winrt_abi::IAsyncInfo> info;
    HRESULT hr =
        operation->QueryInterface(winrt_abi::IID_ASYNC_INFO, reinterpret_cast<void**>(info.put()));
    if (FAILED(hr))
        return hr;
    if (!info)
        return E_NOINTERFACE;

    const auto handler = WinrtCompletionHandler<TResult>::create();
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
        return S_OK;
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

} // namespace detail

// Waits for the operation and takes its result: at most `timeout_ms`, and not past the moment
// `stop` (when given) is set. Without a result, `hr` is the operation's error, ERROR_CANCELLED, or
// ERROR_TIMEOUT after cancelling it.
template <typename TResult>
[[nodiscard]] Awaited<TResult> await_result(winrt_abi::IAsyncOperation<TResult>* operation,
                                            HANDLE stop = nullptr,
                                            DWORD timeout_ms = ASYNC_TIMEOUT_MS) {
    Awaited<TResult> awaited;
    awaited.hr = detail::await_completion(operation, stop, timeout_ms);
    if (SUCCEEDED(awaited.hr))
        awaited.hr = operation->GetResults(detail::result_slot(awaited.value));
    return awaited;
}

} // namespace nowstrip
