#pragma once

#include "com_ref.h"
#include "fake_completion_queue.h"
#include "fake_object.h"

#include <objbase.h>

#include <mutex>
#include <string>

namespace nowstrip::fake {

void log_line(const std::string& line);

// An IAsyncOperation that finishes when told to, from any thread, and calls its handler then (or
// at once from put_Completed when it has finished already), as the runtime's operations do.
// With `marshal_handler` it is as strict as COM itself about apartments: the handler is
// marshalled on the thread that registers it and called on another thread only through what
// unmarshals there, so a handler that cannot be marshalled freely is never called from there.
template <typename TResult>
class FakeAsyncOperation final
    : public FakeObject<winrt_abi::IAsyncOperation<TResult>, winrt_abi::IAsyncInfo> {
    using Handler = winrt_abi::IAsyncOperationCompletedHandler<TResult>;
    using Status = winrt_abi::AsyncStatus;

public:
    explicit FakeAsyncOperation(std::string operation_name, bool marshal_handler = false)
        : name(std::move(operation_name))
        , marshal(marshal_handler) {}
    ~FakeAsyncOperation() override {
        release_result();
        if (marshaled)
            release_stream(marshaled);
    }

    // Finishes with the result (taking over one reference when it is an interface pointer), or
    // with the error when that is a failure. Only the first finish counts.
    void finish(TResult value, HRESULT error = S_OK) {
        settle(SUCCEEDED(error) ? Status::completed : Status::error, value, error);
    }

    // delay_ms < 0: never; 0: before the caller gets the operation; otherwise on a thread.
    void finish_after(int delay_ms, TResult value, HRESULT error = S_OK) {
        if (delay_ms < 0) {
            release(value);
            return;
        }
        if (delay_ms == 0) {
            finish(value, error);
            return;
        }
        this->AddRef();
        FakeCompletionQueue::post(delay_ms, [this, value, error] {
            finish(value, error);
            this->Release();
        });
    }

    HRESULT STDMETHODCALLTYPE put_Completed(Handler* new_handler) override {
        std::unique_lock lock(mutex);
        if (handler)
            return ILLEGAL_DELEGATE_ASSIGNMENT;
        handler = ComRef<Handler>(new_handler);
        if (new_handler)
            new_handler->AddRef();
        registering_thread = GetCurrentThreadId();
        if (status == Status::started) {
            if (marshal && new_handler &&
                FAILED(CoMarshalInterThreadInterfaceInStream(winrt_abi::AsyncIids<TResult>::handler,
                                                             new_handler, &marshaled)))
                log_line("cannot marshal the handler of " + name);
            return S_OK;
        }
        const Status now = status;
        lock.unlock();
        new_handler->Invoke(this, now);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Completed(Handler** out) override {
        std::lock_guard lock(mutex);
        *out = handler.get();
        if (*out)
            (*out)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResults(TResult* out) override {
        std::lock_guard lock(mutex);
        if (status != Status::completed)
            return ILLEGAL_METHOD_CALL;
        *out = result;
        if constexpr (std::is_pointer_v<TResult>) {
            if (result)
                result->AddRef();
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
        *id = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Status(Status* out) override {
        std::lock_guard lock(mutex);
        *out = status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* out) override {
        std::lock_guard lock(mutex);
        *out = error_code;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override {
        log_line("cancel " + name);
        settle(Status::canceled, TResult{}, S_OK);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

private:
    static void release(TResult value) {
        if constexpr (std::is_pointer_v<TResult>) {
            if (value)
                value->Release();
        }
    }
    void release_result() { release(std::exchange(result, TResult{})); }

    void settle(Status final_status, TResult value, HRESULT error) {
        std::unique_lock lock(mutex);
        if (status != Status::started) {
            release(value);
            return;
        }
        status = final_status;
        result = value;
        error_code = error;
        ComRef<Handler> to_call = handler;
        IStream* stream = std::exchange(marshaled, nullptr);
        const bool elsewhere = GetCurrentThreadId() != registering_thread;
        lock.unlock();
        if (marshal && elsewhere && to_call)
            to_call = unmarshal(stream);
        else if (stream)
            release_stream(stream);
        if (to_call)
            to_call->Invoke(this, final_status);
    }

    // What this thread may call: the handler itself when it marshals freely, a proxy otherwise.
    ComRef<Handler> unmarshal(IStream* stream) {
        static thread_local const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Handler* unmarshaled = nullptr;
        if (SUCCEEDED(joined) && stream &&
            SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, winrt_abi::AsyncIids<TResult>::handler,
                                                     reinterpret_cast<void**>(&unmarshaled))))
            return ComRef<Handler>(unmarshaled);
        if (stream && FAILED(joined))
            release_stream(stream);
        log_line("handler of " + name + " not called");
        return {};
    }
    static void release_stream(IStream* stream) {
        CoReleaseMarshalData(stream);
        stream->Release();
    }

    std::mutex mutex;
    std::string name;
    bool marshal = false;
    IStream* marshaled = nullptr;
    DWORD registering_thread = 0;
    Status status = Status::started;
    TResult result{};
    HRESULT error_code = S_OK;
    ComRef<Handler> handler;
};

} // namespace nowstrip::fake
