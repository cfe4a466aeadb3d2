#pragma once

#include "com_ref.h"

#include <eventtoken.h>

#include <type_traits>
#include <utility>

namespace nowstrip {

// One subscription of ours to an event of a runtime object, removed when the revoker goes or at
// revoke(). It holds a reference of its own to the object until then, so the subscription is
// always removed before the object is let go; declared after the reference its owner keeps, it is
// removed before that one is released too. Move-only; used on the thread that subscribed.
template <typename Source> class WinrtEventRevoker {
public:
    using Remove = HRESULT (STDMETHODCALLTYPE Source::*)(EventRegistrationToken);
    template <typename Handler>
    using Add = HRESULT (STDMETHODCALLTYPE Source::*)(Handler*, EventRegistrationToken*);

    // Subscribes `handler` by `add`; an empty revoker when that fails.
    template <typename Handler>
    static WinrtEventRevoker subscribe(ComRef<Source> source, Add<Handler> add, Remove remove,
                                       std::type_identity_t<Handler>* handler) {
        EventRegistrationToken token{};
        if (!source || !handler || FAILED((source.get()->*add)(handler, &token)))
            return {};
        return WinrtEventRevoker(std::move(source), remove, token);
    }

    WinrtEventRevoker() = default;
    WinrtEventRevoker(WinrtEventRevoker&& other) noexcept
        : source(std::move(other.source))
        , remove(other.remove)
        , token(other.token) {}
    WinrtEventRevoker& operator=(WinrtEventRevoker&& other) noexcept {
        if (this != &other) {
            revoke();
            source = std::move(other.source);
            remove = other.remove;
            token = other.token;
        }
        return *this;
    }
    WinrtEventRevoker(const WinrtEventRevoker&) = delete;
    WinrtEventRevoker& operator=(const WinrtEventRevoker&) = delete;
    ~WinrtEventRevoker() { revoke(); }

    // Whether the subscription is in place.
    explicit operator bool() const { return static_cast<bool>(source); }

    void revoke() {
        if (!source)
            return;
        // A failure leaves nothing to undo: the object no longer knows the token.
        (source.get()->*remove)(token);
        source.reset();
    }

private:
    WinrtEventRevoker(ComRef<Source> subscribed_to, Remove remover, EventRegistrationToken added)
        : source(std::move(subscribed_to))
        , remove(remover)
        , token(added) {}

    ComRef<Source> source;
    Remove remove = nullptr;
    EventRegistrationToken token{};
};

} // namespace nowstrip
