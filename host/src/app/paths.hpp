#pragma once

#include <filesystem>
#include <optional>

namespace marlowen {

class Shell;

// Where the host keeps its files. Each is nothing when the per-user folder is unknown.
struct DataPaths {
    std::optional<std::filesystem::path> settings_file;
    std::optional<std::filesystem::path> account_file;
    std::optional<std::filesystem::path> log_dir;

    static DataPaths from(Shell& shell);
};

}  // namespace marlowen
