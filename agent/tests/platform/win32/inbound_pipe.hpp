#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/unique_handle.hpp"

namespace tavrin::testing {

// A named pipe of the test's own, waiting for one client, that keeps whatever a client writes
// so that the test can see whether anything was.
class InboundPipe {
  public:
    explicit InboundPipe(std::wstring_view label)
        : path_(L"\\\\.\\pipe\\tavrin-" + std::wstring(label) + L"-" +
                std::to_wstring(GetCurrentProcessId())),
          server_(CreateNamedPipeW(path_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   1, 0, 4096, 0, nullptr)) {}

    bool listening() const { return server_.valid(); }
    const std::wstring& path() const { return path_; }

    DWORD bytes_written_by_client() const {
        DWORD available = 0;
        PeekNamedPipe(server_.get(), nullptr, 0, nullptr, &available, nullptr);
        return available;
    }

  private:
    std::wstring path_;
    platform::win32::UniqueHandle server_;
};

}  // namespace tavrin::testing
