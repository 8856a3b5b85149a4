/*
 * Tests testing::SystemFiles on a real temporary folder: whole-file replace, owner-only access,
 * reads that take only regular files up to kMaxReadBytes, and append, rename, remove and size.
 * Each test gets a fresh TempDir. Several tests end by counting the folder's entries, to show that
 * replace leaves no stray file behind whether it succeeds or fails. The POSIX-only tests check
 * permission bits through stat and how replace follows symbolic links, and the Windows-only test
 * checks device names.
 */
#include "support/system_files.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

using testing::private_to_owner;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

class SystemFilesTest : public ::testing::Test {
  protected:
    TempDir dir;
    testing::SystemFiles files;
};

TEST_F(SystemFilesTest, ReplaceLeavesOnlyTheNewFile) {
    const auto file = dir.path() / "settings.json";
    write_bytes(file, "old content that is longer than the new one");
    // A hard link to the old file shows that the new content went into a new file, not into
    // the old one in place.
    std::filesystem::create_hard_link(file, dir.path() / "old-link");
    EXPECT_TRUE(files.replace(file, "new", FileAccess::Default));
    EXPECT_EQ(read_bytes(file), "new");
    // The link still sees the old bytes, so the old file was neither truncated nor rewritten; once
    // the link is removed, exactly one entry is left.
    EXPECT_EQ(read_bytes(dir.path() / "old-link"), "old content that is longer than the new one");
    std::filesystem::remove(dir.path() / "old-link");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SystemFilesTest, APrivateFileIsPrivateFromItsCreationAndStaysSo) {
    const auto account = dir.path() / "account.json";
    EXPECT_TRUE(files.replace(account, "{}", FileAccess::OwnerOnly));
    EXPECT_TRUE(private_to_owner(account));
    // A file that was made readable by others becomes private again when it is next written.
    EXPECT_TRUE(files.replace(dir.path() / "shared.json", "{}", FileAccess::Default));
    std::filesystem::permissions(dir.path() / "shared.json", std::filesystem::perms(0644));
    EXPECT_FALSE(private_to_owner(dir.path() / "shared.json"));
    // Renaming the readable file over the account path carries its 0644 bits along, so the next
    // OwnerOnly replace must narrow them again.
    EXPECT_TRUE(files.rename(dir.path() / "shared.json", account));
    EXPECT_FALSE(private_to_owner(account));
    EXPECT_TRUE(files.replace(account, "{\"a\":1}", FileAccess::OwnerOnly));
    EXPECT_TRUE(private_to_owner(account));
    EXPECT_EQ(read_bytes(account), "{\"a\":1}");
}

TEST_F(SystemFilesTest, ReplaceFailsWithoutAFolderAndLeavesNothingBehind) {
    // A missing parent folder fails without the folder being created.
    EXPECT_FALSE(files.replace(dir.path() / "missing" / "f", "x", FileAccess::Default));
    // A folder in the target's place cannot be replaced by a file.
    std::filesystem::create_directories(dir.path() / "taken");
    EXPECT_FALSE(files.replace(dir.path() / "taken", "x", FileAccess::Default));
    // The single entry counted is the taken folder itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SystemFilesTest, AReadOnlyFileIsNotReplaced) {
    // Marking the file read-only is how a user pins it; replacing it whole must respect that,
    // even for a user whom the system would let write it.
    const auto file = dir.path() / "settings.json";
    write_bytes(file, "{\"pinned\": true}");
    std::filesystem::permissions(file, std::filesystem::perms(0444));
    // Both access modes refuse, and the count shows no replacement file was left beside the pinned
    // one.
    EXPECT_FALSE(files.replace(file, "{}", FileAccess::Default));
    EXPECT_FALSE(files.replace(file, "{}", FileAccess::OwnerOnly));
    EXPECT_EQ(read_bytes(file), "{\"pinned\": true}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SystemFilesTest, SizeReadAppendRenameRemove) {
    const auto file = dir.path() / "log";
    // A missing file gives an empty size and an empty read; append then creates the file and adds
    // to its end.
    EXPECT_FALSE(files.size(file));
    EXPECT_FALSE(files.read(file));
    EXPECT_TRUE(files.append(file, "a\n"));
    EXPECT_TRUE(files.append(file, "b\n"));
    EXPECT_EQ(files.read(file), "a\nb\n");
    // Four bytes: two letters and two newlines.
    EXPECT_EQ(files.size(file), 4u);
    EXPECT_TRUE(files.rename(file, dir.path() / "old"));
    EXPECT_EQ(files.read(dir.path() / "old"), "a\nb\n");
    EXPECT_TRUE(files.remove(dir.path() / "old"));
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE(files.remove(dir.path() / "old"));
    EXPECT_FALSE(files.read(dir.path()));  // a folder is not a readable file
}

TEST_F(SystemFilesTest, LargeContentRoundTripsUpToTheReadLimit) {
    // kMaxReadBytes is the largest content read accepts: exactly that many bytes round-trip, while
    // one byte more is still written but refused on read.
    std::string big(kMaxReadBytes, '\0');
    // Every byte gets a value that varies along the buffer, starting with NUL at index 0, so a
    // truncated, shifted or text-mangled read would not compare equal.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);
    EXPECT_TRUE(files.replace(dir.path() / "big", big, FileAccess::OwnerOnly));
    EXPECT_EQ(files.read(dir.path() / "big"), big);
    big += 'x';
    EXPECT_TRUE(files.replace(dir.path() / "big", big, FileAccess::OwnerOnly));
    EXPECT_FALSE(files.read(dir.path() / "big"));
}

#ifdef _WIN32
TEST_F(SystemFilesTest, OnlyFilesOnDiskAreRead) {
    // A device would never end; a folder is no file.
    EXPECT_FALSE(files.read("NUL"));
    EXPECT_FALSE(files.read("CONIN$"));
    EXPECT_FALSE(files.read(dir.path()));
    write_bytes(dir.path() / "real", "{}");
    EXPECT_EQ(files.read(dir.path() / "real"), "{}");
}
#else
// Default keeps the mode a user gave the file (0640 here). OwnerOnly creates the account file as
// 0600 and narrows a widened 0644 back to 0600.
TEST_F(SystemFilesTest, ReplaceKeepsTheUsersPermissionsOrMakesTheFilePrivate) {
    const auto mode_of = [](const std::filesystem::path& file) {
        struct stat info {};
        ::stat(file.c_str(), &info);
        // Only the permission bits are compared, not the file-type bits.
        return info.st_mode & 0777u;
    };
    const auto settings = dir.path() / "settings.json";
    write_bytes(settings, "{}");
    std::filesystem::permissions(settings, std::filesystem::perms(0640));
    EXPECT_TRUE(files.replace(settings, "null", FileAccess::Default));
    EXPECT_EQ(mode_of(settings), 0640u);

    const auto account = dir.path() / "account.json";
    EXPECT_TRUE(files.replace(account, "{}", FileAccess::OwnerOnly));
    EXPECT_EQ(mode_of(account), 0600u);
    std::filesystem::permissions(account, std::filesystem::perms(0644));
    EXPECT_TRUE(files.replace(account, "{}", FileAccess::OwnerOnly));
    EXPECT_EQ(mode_of(account), 0600u);
}

// Replacing through a link writes into the file the link points at and keeps the link itself. The
// count shows the target's folder still holds only the target.
TEST_F(SystemFilesTest, ReplaceWritesThroughALinkToTheFileItPointsAt) {
    const auto kept = dir.path() / "dotfiles" / "settings.json";
    write_bytes(kept, "{}");
    const auto link = dir.path() / "config" / "settings.json";
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(kept, link);
    EXPECT_TRUE(files.replace(link, "null", FileAccess::Default));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(kept), "null");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SystemFilesTest, OnlyRegularFilesAreRead) {
    // Each of these would block the reader or never end.
    const auto pipe = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(files.read(pipe));
    const auto zero = dir.path() / "zero";
    // read follows links, so a link to a device is refused just as the device is.
    std::filesystem::create_symlink("/dev/zero", zero);
    EXPECT_FALSE(files.read(zero));
    EXPECT_FALSE(files.read("/dev/null"));
    // A link to a regular file is followed.
    write_bytes(dir.path() / "real", "{}");
    std::filesystem::create_symlink(dir.path() / "real", dir.path() / "link");
    EXPECT_EQ(files.read(dir.path() / "link"), "{}");
}

// The chain from settings.json to middle.json to ../dotfiles/settings.json is resolved relative to
// each link's own folder. The missing final target is created, and both links stay links.
TEST_F(SystemFilesTest, ReplaceThroughALinkWhoseTargetDoesNotExistYetCreatesTheTarget) {
    const auto dotfiles = dir.path() / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    const auto config = dir.path() / "config";
    std::filesystem::create_directories(config);
    // A relative link, through a second link.
    std::filesystem::create_symlink("../dotfiles/settings.json", config / "middle.json");
    std::filesystem::create_symlink("middle.json", config / "settings.json");
    EXPECT_TRUE(files.replace(config / "settings.json", "{}", FileAccess::Default));
    EXPECT_TRUE(std::filesystem::is_symlink(config / "settings.json"));
    EXPECT_TRUE(std::filesystem::is_symlink(config / "middle.json"));
    EXPECT_EQ(read_bytes(dotfiles / "settings.json"), "{}");
    EXPECT_EQ(read_bytes(config / "settings.json"), "{}");
    // A chain of links that never ends is left alone.
    std::filesystem::create_symlink("loop-b", config / "loop-a");
    std::filesystem::create_symlink("loop-a", config / "loop-b");
    EXPECT_FALSE(files.replace(config / "loop-a", "{}", FileAccess::Default));
    EXPECT_TRUE(std::filesystem::is_symlink(config / "loop-a"));
}

#endif

}  // namespace
}  // namespace marlowen
