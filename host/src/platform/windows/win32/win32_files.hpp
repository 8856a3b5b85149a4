#pragma once

#include "base/files.hpp"

namespace marlowen {

// Disk access through the Win32 file calls. A replaced file is written beside the old one,
// flushed, and moved over it with write-through; a private file gets, from its creation, an access
// list that names its owner alone.
class Win32Files final : public Files {
  public:
    std::optional<std::string> read(const std::filesystem::path& file) override;
    std::optional<std::uint64_t> size(const std::filesystem::path& file) override;
    bool create_directories(const std::filesystem::path& dir) override;
    bool replace(const std::filesystem::path& file, std::string_view bytes,
                 FileAccess access) override;
    bool append(const std::filesystem::path& file, std::string_view bytes) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool remove(const std::filesystem::path& file) override;
    void remove_leftovers(const std::filesystem::path& file) override;
};

}  // namespace marlowen
