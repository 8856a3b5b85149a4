/*
 * Writes the host's log as one timestamped line per call into marlowen.log under the log folder.
 * write_start_line moves an oversized log aside before writing its own line, so rotation happens
 * only at start. Without a log folder both functions do nothing.
 */
#include "app/log_file.hpp"

#include <string>

#include "app/identity.hpp"
#include "base/clock.hpp"
#include "base/files.hpp"

namespace marlowen {

void write_start_line(Files& files, const std::optional<std::filesystem::path>& log_dir,
                      Clock& clock) {
    const std::string message = "start " + std::string(kVersion) + " trusted=true";
    if (!log_dir) return;
    files.create_directories(*log_dir);
    const auto current = *log_dir / "marlowen.log";
    // A size that cannot be read skips the rotation.
    if (auto size = files.size(current); size && *size >= kLogRotateSize) {
        // When the rename is refused the program keeps appending to the large file.
        files.rename(current, *log_dir / "marlowen.old.log");
    }
    write_log_line(files, log_dir, clock, message);
}

void write_log_line(Files& files, const std::optional<std::filesystem::path>& log_dir, Clock& clock,
                    std::string_view message) {
    if (!log_dir) return;
    files.create_directories(*log_dir);
    const std::string line =
        std::to_string(unix_seconds(clock.now())) + " " + std::string(message) + "\n";
    files.append(*log_dir / "marlowen.log", line);
}

}  // namespace marlowen
