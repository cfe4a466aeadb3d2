#pragma once

#include "com_ref.h"
#include "winrt_abi.h"
#include "winrt_agile_delegate.h"

#include <functional>
#include <utility>

namespace nowstrip {

// Event handler that only passes word on: `on_event` runs on the runtime's thread that raises the
// event, so it must be quick, safe on any thread, and must not call the platform.
template <typename TSender, typename TArgs>
class WinrtEventHandler final
    : public WinrtAgileDelegate<winrt_abi::ITypedEventHandler<TSender, TArgs>> {
    using Interface = winrt_abi::ITypedEventHandler<TSender, TArgs>;

public:
    // Null when no marshaler could be created.
    static ComRef<WinrtEventHandler> create(std::function<void()> on_event) {
        ComRef<WinrtEventHandler> handler(new WinrtEventHandler(std::move(on_event)));
        if (!handler->make_agile())
            return {};
        return handler;
    }

    HRESULT STDMETHODCALLTYPE Invoke(TSender*, TArgs*) override {
        on_event();
        return S_OK;
    }

private:
    explicit WinrtEventHandler(std::function<void()> call)
        : WinrtAgileDelegate<Interface>(winrt_abi::EventIids<Interface>::handler)
        , on_event(std::move(call)) {}

    const std::function<void()> on_event;
};

} // namespace nowstrip
