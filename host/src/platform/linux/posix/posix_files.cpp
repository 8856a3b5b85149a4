#include "platform/linux/posix/posix_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/linux/posix/posix_descriptor.hpp"

namespace marlowen {
namespace {

std::atomic<unsigned> g_temporary_counter{0};

// A fresh name beside the target; O_EXCL below makes sure nothing is overwritten.
std::filesystem::path temporary_beside(const std::filesystem::path& file) {
    std::string name = temporary_prefix(file);
    name += std::to_string(::getpid()) + "-" + std::to_string(++g_temporary_counter);
    return file.parent_path() / name;
}

// A file linked into the folder from elsewhere stays linked: the link's target is what gets
// replaced, as a write through the link would do. A target that does not exist yet (a dotfiles
// checkout before the first run) is created where the link points.
// Nothing for a chain of links that never ends.
std::optional<std::filesystem::path> link_target(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) return file;
    auto target = std::filesystem::canonical(file, error);
    if (!error) return target;
    // Follow the chain by hand, as the system would, up to its own limit on links.
    std::filesystem::path at = file;
    for (int hops = 0; hops < 40; ++hops) {
        if (!std::filesystem::is_symlink(at, error)) return at.lexically_normal();
        const auto next = std::filesystem::read_symlink(at, error);
        if (error) return std::nullopt;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return std::nullopt;
}

// A rename needs no permission on the file it replaces, where a write in place does. A file
// marked read-only, or one this user may not write, keeps its content.
bool may_overwrite(const std::filesystem::path& file, const struct stat& info) {
    return (info.st_mode & 0222) != 0 && ::access(file.c_str(), W_OK) == 0;
}

void sync_directory(const std::filesystem::path& dir) {
    Descriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

std::optional<std::string> PosixFiles::read(const std::filesystem::path& file) {
    // Opening a named pipe for reading would wait for a writer; without blocking it opens at
    // once, and the type check below refuses it.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(info.st_size) > kMaxReadBytes) return std::nullopt;
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
        // The file may grow while it is read.
        if (content.size() > kMaxReadBytes) return std::nullopt;
    }
}

std::optional<std::uint64_t> PosixFiles::size(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool PosixFiles::create_directories(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return !error;
}

bool PosixFiles::replace(const std::filesystem::path& file, std::string_view bytes,
                         FileAccess access) {
    // The mode is given at creation, so a private file is never readable by others, not even
    // for a moment while it is being written.
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    const auto resolved = link_target(file);
    if (!resolved) return false;
    const std::filesystem::path& target = *resolved;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !may_overwrite(target, existing)) return false;
    std::filesystem::path temporary;
    Descriptor fd(-1);
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temporary = temporary_beside(target);
        fd.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!fd.valid() && errno != EEXIST) return false;
    }
    if (!fd.valid()) return false;
    // A file the user made more private stays that way; the umask does not apply to fchmod.
    if (access == FileAccess::Default && exists) ::fchmod(fd.get(), existing.st_mode & 0777);
    const bool written = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close();
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_directory(target.parent_path());
    return true;
}

bool PosixFiles::append(const std::filesystem::path& file, std::string_view bytes) {
    Descriptor fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return false;
    return write_all(fd.get(), bytes) && fd.close();
}

bool PosixFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFiles::remove(const std::filesystem::path& file) {
    const auto target = link_target(file);
    return target && ::unlink(target->c_str()) == 0;
}

void PosixFiles::remove_leftovers(const std::filesystem::path& file) {
    remove_temporaries_beside(file);
    if (const auto target = link_target(file); target && *target != file) {
        remove_temporaries_beside(*target);
    }
}

}  // namespace marlowen
