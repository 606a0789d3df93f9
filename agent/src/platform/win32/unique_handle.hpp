#pragma once

#include <windows.h>

#include <utility>

namespace tavrin::platform::win32 {

// Owns a kernel handle (process, file) and closes it when it goes out of scope. Both null and
// INVALID_HANDLE_VALUE count as "no handle", since Win32 calls use either to report failure.
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.handle_, nullptr));
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return valid(); }

    // Gives the handle up, for a caller that closes it and needs to know whether that worked.
    HANDLE release() { return std::exchange(handle_, nullptr); }

    // Closes the handle now; a failure to close is of no use to any caller and is ignored.
    void reset(HANDLE handle = nullptr) {
        if (valid()) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

  private:
    HANDLE handle_ = nullptr;
};

}  // namespace tavrin::platform::win32
