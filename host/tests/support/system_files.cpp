#include "support/system_files.hpp"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which these need.
#include <aclapi.h>

#include <memory>

#include "platform/windows/win32/win32_user.hpp"
#else
#include <sys/stat.h>
#endif

namespace marlowen::testing {

#ifdef _WIN32
namespace {

struct LocalDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

}  // namespace

bool private_to_owner(const std::filesystem::path& file) {
    const ProcessUser current = ProcessUser::current();
    const PSID user = current.sid();
    if (user == nullptr) return false;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    std::unique_ptr<void, LocalDeleter> keep(descriptor);
    // A missing access list would grant everything. Whether the list is marked protected is not
    // asked: Wine does not keep the mark, and an entry inherited from the folder shows in the list.
    if (dacl == nullptr) return false;
    if (owner == nullptr || !EqualSid(owner, user)) return false;
    ACL_SIZE_INFORMATION size{};
    if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return false;
    if (size.AceCount == 0) return false;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return false;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        auto* sid = reinterpret_cast<PSID>(&allowed->SidStart);
        // The system itself may read every file; Wine names it in every list it reports.
        if (!EqualSid(sid, user) && !IsWellKnownSid(sid, WinLocalSystemSid)) return false;
    }
    return true;
}
#else
bool private_to_owner(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return false;
    return (info.st_mode & 0777u) == 0600u;
}
#endif

}  // namespace marlowen::testing
