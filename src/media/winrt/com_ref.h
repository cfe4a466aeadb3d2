#pragma once

#include <unknwn.h>

#include <type_traits>
#include <utility>

namespace nowstrip {

// Owns one reference to a COM interface and releases it on the owning thread.
template <typename T> class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already owns.
    explicit ComRef(T* owned)
        : ptr(owned) {}
    ComRef(const ComRef& other)
        : ptr(other.ptr) {
        if (ptr)
            ptr->AddRef();
    }
    ComRef(ComRef&& other) noexcept
        : ptr(std::exchange(other.ptr, nullptr)) {}
    // A reference of its own to what `other` holds, through an interface it derives from:
    // implicit, as a pointer upcast is.
    template <typename U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) ComRef(const ComRef<U>& other)
        : ptr(other.get()) {
        if (ptr)
            ptr->AddRef();
    }
    ComRef& operator=(ComRef other) noexcept {
        std::swap(ptr, other.ptr);
        return *this;
    }
    ~ComRef() { reset(); }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    // For out-parameters: drops the current reference and hands out the slot.
    T** put() {
        reset();
        return &ptr;
    }

    void reset() {
        if (ptr)
            std::exchange(ptr, nullptr)->Release();
    }

private:
    T* ptr = nullptr;
};

} // namespace nowstrip
