// A move-only owner of one system handle that must be closed: the handle is
// closed exactly once, when its owner is reset, replaced or goes, on every path.
#pragma once

#include <optional>
#include <utility>

namespace os {

// Handle is a handle type whose zero value means none; Close releases one.
template <typename Handle, void (*Close)(Handle)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    // Takes the handle an open gave; nothing when the open failed.
    explicit OwnedHandle(std::optional<Handle> opened) : handle_(opened.value_or(Handle{})) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Reset(); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }
    void Reset() {
        if (handle_ != Handle{}) Close(std::exchange(handle_, Handle{}));
    }

private:
    Handle handle_{};
};

}  // namespace os
