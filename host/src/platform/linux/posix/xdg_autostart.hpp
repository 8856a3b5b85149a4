#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

// Start at login through an XDG autostart entry, "Marlowen.desktop" in `autostart_dir`.
class XdgAutostart {
  public:
    XdgAutostart(std::filesystem::path autostart_dir, std::filesystem::path executable)
        : m_dir(std::move(autostart_dir)), m_executable(std::move(executable)) {}

    bool enable();
    bool disable();
    // False without an entry or when the user switched it off in the desktop's settings;
    // nothing when the folder or the entry cannot be read.
    std::optional<bool> enabled() const;

    std::filesystem::path entry_file() const { return m_dir / "Marlowen.desktop"; }

  private:
    std::filesystem::path m_dir;
    std::filesystem::path m_executable;
};

// The entry's text: the executable as the one quoted argument of Exec, escaped as the
// desktop-entry format requires, so that any path starts the program it names.
std::string autostart_entry(const std::filesystem::path& executable);

// The command a desktop's key binding runs to show the card: the bare name when the program is
// the one the search path finds, else its whole path.
std::string card_command(const std::filesystem::path& executable, const char* found_in_path);

// The program's own executable, absolute; nothing when it cannot be told.
std::optional<std::filesystem::path> own_executable();

}  // namespace marlowen
