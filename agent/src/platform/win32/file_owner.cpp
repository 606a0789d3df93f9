#include "platform/win32/file_owner.hpp"

#include <windows.h>
// after windows.h, which they build on
#include <aclapi.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/win32/unique_handle.hpp"

namespace tavrin::platform::win32 {
namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalSecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

Result<std::vector<std::byte>, DWORD> token_information(HANDLE token,
                                                        TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0) {
        return Failure{GetLastError()};
    }
    std::vector<std::byte> buffer(size);
    if (!GetTokenInformation(token, kind, buffer.data(), size, &size)) {
        return Failure{GetLastError()};
    }
    return buffer;
}

// Volumes without access control (FAT, exFAT) keep no owners: no file there can be another
// user's.
bool volume_records_owners(HANDLE file) {
    DWORD flags = 0;
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        return true;
    }
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

}  // namespace

Result<bool, DWORD> belongs_to_current_user(HANDLE file) {
    if (!volume_records_owners(file)) {
        return true;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw_descriptor = nullptr;
    const DWORD status = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                         nullptr, nullptr, nullptr, &raw_descriptor);
    if (status != ERROR_SUCCESS) {
        return Failure{status};
    }
    const LocalSecurityDescriptor descriptor(raw_descriptor);

    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
        return Failure{GetLastError()};
    }
    const UniqueHandle token(raw_token);
    const auto user = token_information(token.get(), TokenUser);
    if (!user) {
        return Failure{user.error()};
    }
    const auto default_owner = token_information(token.get(), TokenOwner);
    if (!default_owner) {
        return Failure{default_owner.error()};
    }
    const PSID user_sid = reinterpret_cast<const TOKEN_USER*>(user->data())->User.Sid;
    const PSID default_owner_sid =
        reinterpret_cast<const TOKEN_OWNER*>(default_owner->data())->Owner;
    return owner != nullptr && (EqualSid(owner, user_sid) || EqualSid(owner, default_owner_sid));
}

}  // namespace tavrin::platform::win32
