#pragma once

#include <unknwn.h>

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
