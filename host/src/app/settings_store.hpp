#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.hpp"

namespace marlowen {

class Files;

// The largest settings.json the program writes: the settings record is a few hundred bytes, and a
// file beyond what the reader accepts at the next start would be lost whole.
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Whether the value may become the settings: a JSON object whose file text stays within
// kMaxSettingsBytes. Anything else, from a page or from the account service, is refused.
bool settings_acceptable(const Json& value);

// settings.json: read once at start, rewritten whole at every change.
class SettingsStore {
  public:
    SettingsStore(Files& files, std::optional<std::filesystem::path> file)
        : m_files(files), m_file(std::move(file)) {}

    // The file's value, or an empty object when it is unknown, unreadable or not valid JSON.
    // A valid value of any type is taken as it is.
    Json load();

    // Never reports an error: a failed write leaves the value in memory in force. Saves are
    // serialised; with a generation (from AppState::replace_settings), a save older than one
    // already written is dropped, so the file ends up holding the newest value.
    void save(const Json& value, std::optional<std::uint64_t> generation = std::nullopt);

  private:
    Files& m_files;
    std::optional<std::filesystem::path> m_file;
    // Held only across the write of this one file; nothing else is ever taken under it.
    std::mutex m_save_mutex;
    std::uint64_t m_written_generation = 0;
    // A file the reader refused, until the first save keeps a copy of it.
    std::optional<std::string> m_refused;
};

}  // namespace marlowen
