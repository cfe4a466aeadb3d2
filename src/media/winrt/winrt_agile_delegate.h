#pragma once

#include "winrt_abi.h"

#include <objbase.h>

#include <atomic>

namespace nowstrip {

// The COM side of a delegate we hand to the runtime (a completion or an event handler), agile as
// the runtime's own delegates are: it says so (IAgileObject) and it marshals through the
// free-threaded marshaler (IMarshal), so the runtime calls it on whatever thread finishes the
// operation or raises the event, instead of marshalling the call back to the thread that
// registered it, which may be blocked waiting or busy elsewhere.
template <typename Interface> class WinrtAgileDelegate : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, interface_id) ||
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

protected:
    explicit WinrtAgileDelegate(const GUID& delegate_id)
        : interface_id(delegate_id) {}
    virtual ~WinrtAgileDelegate() {
        if (marshaler)
            marshaler->Release();
    }
    WinrtAgileDelegate(const WinrtAgileDelegate&) = delete;
    WinrtAgileDelegate& operator=(const WinrtAgileDelegate&) = delete;

    // Aggregates the free-threaded marshaler: its IUnknown calls count on our references. Made
    // once the object exists, so that it can be handed the outer IUnknown. False when it fails.
    bool make_agile() {
        return SUCCEEDED(CoCreateFreeThreadedMarshaler(static_cast<IUnknown*>(this), &marshaler));
    }

private:
    const GUID interface_id;
    std::atomic<ULONG> references{1};
    IUnknown* marshaler = nullptr; // the free-threaded marshaler's own (inner) IUnknown
};

} // namespace nowstrip
