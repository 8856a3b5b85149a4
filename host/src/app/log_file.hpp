#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace marlowen {

class Clock;
class Files;

// A current log at least this large is moved aside at start.
inline constexpr std::uint64_t kLogRotateSize = 524'289;

// Appends the start line ("<unix seconds> start <version> trusted=true"), after moving a large
// log to marlowen.old.log. Every failure is silent.
void write_start_line(Files& files, const std::optional<std::filesystem::path>& log_dir,
                      Clock& clock);

// Appends one line, "<unix seconds> <message>", for what the user may need to know later.
// Every failure is silent.
void write_log_line(Files& files, const std::optional<std::filesystem::path>& log_dir, Clock& clock,
                    std::string_view message);

}  // namespace marlowen
