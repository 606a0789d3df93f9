#pragma once

#include <windows.h>

#include "common/result.hpp"

namespace tavrin::platform::win32 {

// Whether the open file belongs to the user this process runs as: its owner is that user, or
// the default owner the process gives the files it creates (the Administrators group when
// elevated). The error is the system's error code.
Result<bool, DWORD> belongs_to_current_user(HANDLE file);

}  // namespace tavrin::platform::win32
