#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

enum class FileAccess {
    Default,    // as the user's file-creation defaults say
    OwnerOnly,  // readable and writable by its owner only, from the moment it exists
};

// The files the host reads are a few kilobytes; anything larger is not one of them.
inline constexpr std::uint64_t kMaxReadBytes = 1024 * 1024;

// Disk access, which a backend implements with the system's calls. Every operation reports
// failure as a value; the core decides which failures to swallow.
class Files {
  public:
    virtual ~Files() = default;
    // The whole content, or nothing when the file cannot be opened or read. Only a regular file
    // (a link to one is followed) of at most kMaxReadBytes is read: a named pipe would block the
    // reader, and a device such as /dev/zero would never end.
    virtual std::optional<std::string> read(const std::filesystem::path& file) = 0;
    // Nothing when the file's metadata cannot be read (typically: it does not exist).
    virtual std::optional<std::uint64_t> size(const std::filesystem::path& file) = 0;
    virtual bool create_directories(const std::filesystem::path& dir) = 0;
    // Writes a temporary file in the same folder, flushes it to disk and renames it over `file`,
    // so that a crash leaves either the old or the new content, never half of one.
    virtual bool replace(const std::filesystem::path& file, std::string_view bytes,
                         FileAccess access) = 0;
    // Appends all bytes, creating the file when absent.
    virtual bool append(const std::filesystem::path& file, std::string_view bytes) = 0;
    // Replaces `to` when it exists.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // A file linked into the folder from elsewhere stays linked, as for replace: the file the
    // link leads to is what is removed, so that its content does not outlive the removal.
    virtual bool remove(const std::filesystem::path& file) = 0;
    // Removes the temporary files that writes of `file` (through its link, if it is one) left
    // behind when the program was killed between creating and renaming them. Only while no other
    // writer of the file runs.
    virtual void remove_leftovers(const std::filesystem::path& file) = 0;
};

// How replace names its temporary files: this, then the writer's process and a counter.
std::filesystem::path::string_type temporary_prefix(const std::filesystem::path& file);

// Removes the temporary files of `file` in its folder; never through a link, so only files that
// replace itself created go.
void remove_temporaries_beside(const std::filesystem::path& file);

}  // namespace marlowen
