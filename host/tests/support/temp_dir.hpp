#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

void write_bytes(const std::filesystem::path& file, std::string_view bytes);
std::optional<std::string> read_bytes(const std::filesystem::path& file);

}  // namespace marlowen::testing
