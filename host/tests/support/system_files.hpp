#pragma once

#include <filesystem>

#ifdef _WIN32
#include "platform/windows/win32/win32_files.hpp"
#else
#include "platform/linux/posix/posix_files.hpp"
#endif

namespace marlowen::testing {

// The real disk access of the system the tests run on.
#ifdef _WIN32
using SystemFiles = Win32Files;
#else
using SystemFiles = PosixFiles;
#endif

// Whether only the file's owner may read it: mode 0600 on POSIX; on Windows an access list that
// grants nothing to anyone but the current user (and the system itself).
bool private_to_owner(const std::filesystem::path& file);

}  // namespace marlowen::testing
