#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace marlowen {

inline constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kStartupApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Start at login through the current user's Run key: a value named after the product whose data
// is the executable's quoted path. Windows' own startup switch (Settings, Task Manager) lives
// beside it under StartupApproved\Run and is honoured when reading.
class Win32Autostart {
  public:
    // The keys are below `root`; tests pass a scratch key.
    explicit Win32Autostart(std::wstring executable, HKEY root = HKEY_CURRENT_USER,
                            std::wstring run_key = kRunKey,
                            std::wstring approved_key = kStartupApprovedKey);

    // On: writes the entry and clears a switch that the user had turned off, so that turning it
    // on here really starts the program at the next login. Off: removes both. False when the
    // registry refused.
    bool set(bool on);
    // False without an entry or when the user switched it off; nothing when the keys cannot be
    // read.
    std::optional<bool> enabled() const;

  private:
    std::wstring m_executable;
    HKEY m_root;
    std::wstring m_run_key;
    std::wstring m_approved_key;
};

// The entry's data: the path in double quotes, which Windows' paths never contain, so that a
// path with spaces names one program.
std::wstring autostart_command(const std::wstring& executable);

// The running program's own executable, absolute; empty when it cannot be told.
std::wstring own_executable_path();

}  // namespace marlowen
