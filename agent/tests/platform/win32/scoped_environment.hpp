/*
 * Saves the current state of one environment variable on construction, then sets the new value or
 * removes the variable. The destructor puts back the saved value, or removes the variable if it
 * did not exist. Copying is deleted so the restore happens once per object.
 */
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tavrin::testing {

// Sets (or, with nullopt, removes) an environment variable for one test and restores the earlier
// state afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const wchar_t* name, const std::optional<std::wstring>& value) : name_(name) {
        // 32767 units is the size of the buffer read into.
        std::wstring buffer(32767, L'\0');
        // The error is cleared first so that a stale not-found code is not mistaken for this
        // call's result. A zero length with any other code means the variable exists but is empty,
        // and it is saved as an empty string.
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
            saved_ = buffer.substr(0, length);
        }
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // Only the pointer is kept, so the name passed in must outlive this object.
    const wchar_t* name_;
    std::optional<std::wstring> saved_;
};

}  // namespace tavrin::testing
