/*
 * Reads, writes, renames and deletes files through Win32 calls. Replacing a file resolves a
 * symbolic link to its target and refuses read-only files and directories. It writes the bytes to
 * a new temporary file beside the target, created with an owner-only access list when asked. It
 * then flushes and closes that file and moves it over the target with write-through; any failure
 * deletes the temporary. Temporary names join temporary_prefix, the process ID and a process-wide
 * counter, and remove_leftovers clears temporaries beside both a link and its target.
 */
#include "platform/windows/win32/win32_files.hpp"

#include <windows.h>
// After windows.h, which these need.
#include <sddl.h>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <system_error>

#include "platform/windows/win32/win32_handle.hpp"
#include "platform/windows/win32/win32_user.hpp"

namespace marlowen {
namespace {

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Pieces of at most 1 GiB keep the length within a DWORD, so a 3 GiB write takes three
        // calls; a write of zero bytes fails instead of looping forever.
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Atomic so that threads replacing files at the same time never draw the same number.
std::atomic<unsigned> g_temporary_counter{0};

std::filesystem::path temporary_beside(const std::filesystem::path& file) {
    std::wstring name = temporary_prefix(file);
    // In process 4200 the third name drawn ends in "4200-3".
    name += std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++g_temporary_counter);
    return file.parent_path() / name;
}

struct LocalDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

// "Owner: this user; access: full control for this user alone, nothing inherited from the
// folder." Built from the process's own token, so it names whoever runs the program.
std::unique_ptr<void, LocalDeleter> owner_only_descriptor() {
    const std::wstring sid = ProcessUser::current().sid_text();
    if (sid.empty()) return nullptr;
    const std::wstring sddl = L"O:" + sid + L"D:P(A;;FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return nullptr;
    }
    return std::unique_ptr<void, LocalDeleter>(descriptor);
}

// A file linked into the folder from elsewhere stays linked: its target is what gets replaced.
std::optional<std::filesystem::path> link_target(const std::filesystem::path& file) {
    std::error_code error;
    // A path that is not a link, or whose status cannot be read, is returned as it is.
    if (!std::filesystem::is_symlink(file, error)) return file;
    // Follows the whole chain of links; the final target need not exist yet.
    auto target = std::filesystem::weakly_canonical(file, error);
    if (error) return std::nullopt;
    return target;
}

}  // namespace

std::optional<std::string> Win32Files::read(const std::filesystem::path& file) {
    Handle handle(CreateFileW(file.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return std::nullopt;
    // Only a file on disk: a pipe or a console would block the reader or never end.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    // Joins the two 32-bit halves; a file over the limit is refused before any byte is read.
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size > kMaxReadBytes) return std::nullopt;
    std::string content;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        // ReadFile reports end of file as success with zero bytes.
        if (got == 0) return content;
        content.append(buffer, got);
        // The file may grow while it is read.
        if (content.size() > kMaxReadBytes) return std::nullopt;
    }
}

std::optional<std::uint64_t> Win32Files::size(const std::filesystem::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool Win32Files::create_directories(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return !error;
}

bool Win32Files::replace(const std::filesystem::path& file, std::string_view bytes,
                         FileAccess access) {
    const auto resolved = link_target(file);
    if (!resolved) return false;
    const std::filesystem::path& target = *resolved;
    // A file the user marked read-only keeps its content, though a move could replace it.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A target that does not exist yet passes this check.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return false;
    }

    // The access list is given at creation, so a private file is never readable by others, not
    // even for a moment while it is being written; the move keeps it.
    std::unique_ptr<void, LocalDeleter> descriptor;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (access == FileAccess::OwnerOnly) {
        descriptor = owner_only_descriptor();
        if (!descriptor) return false;
        security.lpSecurityDescriptor = descriptor.get();
    }

    std::filesystem::path temporary;
    Handle handle;
    // CREATE_NEW never opens an existing file: a name already taken draws the next counter value,
    // up to 100 tries, and any other error ends at once.
    for (int attempt = 0; attempt < 100 && !handle.valid(); ++attempt) {
        temporary = temporary_beside(target);
        handle.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.valid() && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (!handle.valid()) return false;
    // Flushing and closing come before the move, so the content is on disk before it takes the
    // target's name; a failed close counts as a failed write.
    const bool written =
        write_all(handle.get(), bytes) && FlushFileBuffers(handle.get()) && handle.close();
    if (!written || !MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The temporary was opened without delete sharing, so its handle must be closed before
        // DeleteFileW can remove it.
        handle.reset();
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool Win32Files::append(const std::filesystem::path& file, std::string_view bytes) {
    // OPEN_ALWAYS creates a missing file; with FILE_APPEND_DATA alone, each write goes to the end.
    Handle handle(CreateFileW(file.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return false;
    return write_all(handle.get(), bytes) && handle.close();
}

bool Win32Files::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Unlike replace, this takes both paths as given, with no link resolved and no attribute
    // checked.
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32Files::remove(const std::filesystem::path& file) {
    const auto target = link_target(file);
    // Deletes the link's target, not the link itself.
    return target && DeleteFileW(target->c_str()) != 0;
}

void Win32Files::remove_leftovers(const std::filesystem::path& file) {
    remove_temporaries_beside(file);
    // Replace writes beside a link's target, so that folder may hold temporaries too.
    if (const auto target = link_target(file); target && *target != file) {
        remove_temporaries_beside(*target);
    }
}

}  // namespace marlowen
