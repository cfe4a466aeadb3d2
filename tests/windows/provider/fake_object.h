/*
 * Supplies the COM groundwork that the fakes share: reference counting, interface lookup and stubs
 * for the IInspectable methods. A fake derives from FakeObject with the interfaces it implements,
 * and IidOf gives the GUID by which a client asks for each of them. QueryInterface compares the
 * requested GUID with that list in order and adds a reference on a match. An object starts with
 * one reference, which belongs to its creator, and deletes itself when the last is released, so it
 * must be made with new.
 */
#pragma once

#include "winrt_abi.h"

#include <activation.h>

#include <atomic>
#include <type_traits>

namespace nowstrip::fake {

// MinGW declares IID_IInspectable but no library defines it.
inline constexpr GUID IID_INSPECTABLE = {
    0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90}};
inline constexpr GUID IID_ACTIVATION_FACTORY = {
    0x00000035, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Runtime error codes that MinGW's winerror.h lacks.
inline constexpr HRESULT BOUNDS_ERROR = static_cast<HRESULT>(0x8000000B);
inline constexpr HRESULT ILLEGAL_METHOD_CALL = static_cast<HRESULT>(0x8000000E);
inline constexpr HRESULT ILLEGAL_DELEGATE_ASSIGNMENT = static_cast<HRESULT>(0x80000018);

// Left undefined on purpose of the lookup: a FakeObject over an interface without a specialisation
// here fails to compile instead of answering E_NOINTERFACE at run time.
template <typename Interface> struct IidOf;
template <> struct IidOf<IActivationFactory> {
    static constexpr const GUID& value = IID_ACTIVATION_FACTORY;
};
template <> struct IidOf<winrt_abi::ISessionManagerStatics> {
    static constexpr const GUID& value = winrt_abi::IID_MANAGER_STATICS;
};
template <> struct IidOf<winrt_abi::ISessionManager> {
    static constexpr const GUID& value = winrt_abi::IID_MANAGER;
};
template <> struct IidOf<winrt_abi::ISessionVectorView> {
    static constexpr const GUID& value = winrt_abi::IID_SESSION_VECTOR_VIEW;
};
template <> struct IidOf<winrt_abi::ISession> {
    static constexpr const GUID& value = winrt_abi::IID_SESSION;
};
template <> struct IidOf<winrt_abi::ISessionMediaProperties> {
    static constexpr const GUID& value = winrt_abi::IID_MEDIA_PROPERTIES;
};
template <> struct IidOf<winrt_abi::ISessionPlaybackInfo> {
    static constexpr const GUID& value = winrt_abi::IID_PLAYBACK_INFO;
};
template <> struct IidOf<winrt_abi::IAsyncInfo> {
    static constexpr const GUID& value = winrt_abi::IID_ASYNC_INFO;
};
template <> struct IidOf<winrt_abi::ISessionsChangedEventArgs> {
    static constexpr const GUID& value = winrt_abi::IID_SESSIONS_CHANGED_ARGS;
};
template <> struct IidOf<winrt_abi::IPlaybackInfoChangedEventArgs> {
    static constexpr const GUID& value = winrt_abi::IID_PLAYBACK_INFO_CHANGED_ARGS;
};
template <> struct IidOf<winrt_abi::IMediaPropertiesChangedEventArgs> {
    static constexpr const GUID& value = winrt_abi::IID_MEDIA_PROPERTIES_CHANGED_ARGS;
};
// A parameterised interface has a different IID for each result type, so the GUID comes from the
// traits of TResult.
template <typename TResult> struct IidOf<winrt_abi::IAsyncOperation<TResult>> {
    static constexpr const GUID& value = winrt_abi::AsyncIids<TResult>::operation;
};

// The IUnknown and IInspectable part of a runtime object implementing the given interfaces; one
// definition overrides the methods of every base at once.
template <typename First, typename... Rest> class FakeObject : public First, public Rest... {
public:
    virtual ~FakeObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        void* found = nullptr;
        // Both base identities answer with the First subobject, so a client comparing IUnknown
        // pointers sees one object whichever interface it asked through.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_INSPECTABLE))
            found = static_cast<First*>(this);
        else
            found = find<First, Rest...>(iid);
        *object = found;
        if (!found)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The decremented value is kept: reading references again could see another thread's
        // change, and the object may be gone by the return below.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
        *level = BaseTrust;
        return S_OK;
    }

private:
    template <typename Interface, typename... More> void* find(REFIID iid) {
        // The cast moves the pointer to that base's own subobject. FakeManagerFactory has two, and
        // a client given the wrong one would call through the wrong method table.
        if (IsEqualIID(iid, IidOf<Interface>::value))
            return static_cast<Interface*>(this);
        // Must be decided at compile time, since find cannot be instantiated with an empty list.
        if constexpr (sizeof...(More) > 0)
            return find<More...>(iid);
        else
            return nullptr;
    }

    std::atomic<ULONG> references{1};
};

} // namespace nowstrip::fake
