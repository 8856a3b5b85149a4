/*
 * Tests AccountStore against real files in a temporary folder: saving, loading and deleting the
 * account, writing and deleting through a symbolic link, clearing temporary files left by an
 * interrupted write, owner-only permissions, and leaving invalid or unwritable files alone. Every
 * save or load_for_update takes a guard from lock(). A local-change time noted with
 * note_local_change is held in memory and merged into load_for_update until the next save.
 * announce_account turns the stored account into an "account" event without the token.
 */
#include "account/account_store.hpp"

#include <gtest/gtest.h>

#include "app/host_core.hpp"
#include "support/fakes.hpp"
#include "support/system_files.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

using testing::FakeShell;
using testing::private_to_owner;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

class AccountStoreTest : public ::testing::Test {
  protected:
    // file() is the path the store owns. elsewhere() is reached only when link_elsewhere() points
    // file() at it.
    std::filesystem::path file() const { return dir.path() / "app" / "account.json"; }
    std::filesystem::path elsewhere() const { return dir.path() / "dotfiles" / "account.json"; }

    // account.json as a link to elsewhere(); false where the system lets nobody make links.
    bool link_elsewhere() {
        std::filesystem::create_directories(elsewhere().parent_path());
        std::filesystem::create_directories(file().parent_path());
        std::error_code error;
        std::filesystem::create_symlink(elsewhere(), file(), error);
        return !error;
    }

    TempDir dir;
    testing::SystemFiles files;
    // Members are built in declaration order, so dir and files must stay above store, which is
    // given both.
    AccountStore store{files, file()};
    // Null synced_json and zero times, so the serialised bytes in SaveLoadAndDelete end with null,
    // 0 and 0.
    const Account ada{"secret-token", "Ada", "ada@example.com", std::nullopt, 0, 0};
};

TEST_F(AccountStoreTest, SaveLoadAndDelete) {
    EXPECT_FALSE(store.load());
    {
        // The inner block ends the lock before load runs, which takes no guard.
        auto guard = store.lock();
        store.save(guard, ada);
    }
    EXPECT_EQ(store.load(), ada);
    // Compact output, fields in the record's order: token, name, email, synced_json, synced_at,
    // local_changed_at.
    EXPECT_EQ(read_bytes(file()),
              R"({"token":"secret-token","name":"Ada","email":"ada@example.com",)"
              R"("synced_json":null,"synced_at":0,"local_changed_at":0})");
    {
        auto guard = store.lock();
        store.save(guard, std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(file()));
        store.save(guard, std::nullopt);  // deleting what is not there is no error
    }
    EXPECT_FALSE(store.load());
}

TEST_F(AccountStoreTest, DeletingThroughALinkLeavesNoTokenInItsTarget) {
    if (!link_elsewhere()) GTEST_SKIP() << "no symbolic links here";
    {
        auto guard = store.lock();
        store.save(guard, ada);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    ASSERT_EQ(store.load(), ada);
    {
        auto guard = store.lock();
        store.save(guard, std::nullopt);
    }
    EXPECT_FALSE(store.load());
    // Deleting through the link removes the target file itself, so no token is left in the
    // dotfiles folder.
    EXPECT_FALSE(std::filesystem::exists(elsewhere()));
    // The link stays, as writing keeps it: the next sign-in writes where it leads again.
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    {
        auto guard = store.lock();
        store.save(guard, ada);
    }
    EXPECT_EQ(read_bytes(elsewhere()), serialise_account(ada));
}

TEST_F(AccountStoreTest, TemporaryFilesOfAKilledWriteAreRemoved) {
    // Beside the file, and beside the file its link leads to (where links can be made).
    const bool linked = link_elsewhere();
    // A leftover is named as a dot, the file's name, ".tmp-" and a suffix; the suffixes here are
    // arbitrary.
    const auto left_here = file().parent_path() / ".account.json.tmp-4242-1";
    const auto left_there = elsewhere().parent_path() / ".account.json.tmp-4242-7";
    write_bytes(left_here, R"({"token":"secret-token")");
    write_bytes(left_there, R"({"token":"secret-token","name":"Ada")");
    // Not temporary files of account.json: they stay.
    const std::filesystem::path others[] = {file().parent_path() / ".settings.json.tmp-4242-2",
                                            file().parent_path() / "account.json.tmp-4242-3",
                                            elsewhere().parent_path() / "notes.txt"};
    for (const auto& other : others) write_bytes(other, "x");
    write_bytes(linked ? elsewhere() : file(), serialise_account(ada));

    store.remove_leftovers();
    EXPECT_FALSE(std::filesystem::exists(left_here));
    // The file beside elsewhere() is a leftover of account.json only when the link makes
    // elsewhere() its real location.
    EXPECT_EQ(std::filesystem::exists(left_there), !linked);
    for (const auto& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;
    EXPECT_EQ(store.load(), ada);

    // Start-up does it before anything else touches the file.
    testing::FakeShell shell;
    testing::FakeDesktop desktop;
    testing::FakeClock clock{std::chrono::system_clock::time_point()};
    shell.roaming = dir.path() / "roaming";
    const auto config = dir.path() / "roaming" / "dev.ostravel.marlowen";
    std::filesystem::create_directories(config);
    write_bytes(config / ".account.json.tmp-99-1", R"({"token":"secret-token")");
    // Constructing HostCore with a roaming folder clears leftovers in the config folder beneath
    // it, so the file is gone once the constructor returns.
    HostCore core(Platform{shell, desktop, files, clock}, {});
    EXPECT_FALSE(std::filesystem::exists(config / ".account.json.tmp-99-1"));
}

TEST_F(AccountStoreTest, TheFileIsReadableByItsOwnerOnly) {
    write_bytes(file(), "{}");
    // 0644 lets group and others read, so only save can make private_to_owner true.
    std::filesystem::permissions(file(), std::filesystem::perms(0644));
    auto guard = store.lock();
    store.save(guard, ada);
    EXPECT_TRUE(private_to_owner(file()));
}

TEST_F(AccountStoreTest, AnInvalidFileIsNeitherRepairedNorDeletedByReading) {
    const std::string invalid = R"({"token":"t","email":"e"})";
    write_bytes(file(), invalid);
    EXPECT_FALSE(store.load());
    auto guard = store.lock();
    // Under the lock the invalid file also reads as no account, and its bytes stay as written.
    EXPECT_FALSE(store.load_for_update(guard));
    EXPECT_EQ(read_bytes(file()), invalid);
}

TEST_F(AccountStoreTest, WithoutAFolderThereIsNoAccount) {
    AccountStore nowhere(files, std::nullopt);
    auto guard = nowhere.lock();
    nowhere.save(guard, ada);
    EXPECT_FALSE(nowhere.load());
    // With no path, save does nothing and nothing is created in the temporary folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(AccountStoreTest, AFailedWriteLeavesThePreviousFileInForce) {
    // "blocked" is a plain file, so no folder can hold account.json beneath it; save reports
    // nothing and load still finds no account.
    write_bytes(dir.path() / "blocked", "");
    AccountStore blocked(files, dir.path() / "blocked" / "account.json");
    auto guard = blocked.lock();
    blocked.save(guard, ada);
    EXPECT_FALSE(blocked.load());
}

TEST_F(AccountStoreTest, ANotedLocalChangeIsSeenByTheNextReadForUpdate) {
    {
        auto guard = store.lock();
        store.save(guard, ada);
    }
    store.note_local_change(1000);
    store.note_local_change(900);  // an older note never wins
    auto guard = store.lock();
    // load_for_update merges the noted 1000 over the file's 0, only in memory: load reads the file
    // and still sees 0.
    EXPECT_EQ(store.load_for_update(guard)->local_changed_at, 1000u);
    EXPECT_EQ(store.load()->local_changed_at, 0u);  // not written yet
    // A file stamped later keeps its own time.
    Account later = ada;
    later.local_changed_at = 2000;
    store.save(guard, later);
    // The file's 2000 beats the noted 1000, so the later of the two is kept.
    EXPECT_EQ(store.load_for_update(guard)->local_changed_at, 2000u);
    // Signing out forgets the note: the next account starts without a local change.
    store.save(guard, std::nullopt);
    store.save(guard, ada);
    // Saving nullopt drops the note, so the new account reads its own 0.
    EXPECT_EQ(store.load_for_update(guard)->local_changed_at, 0u);
}

TEST_F(AccountStoreTest, AnnounceSendsTheStatusWithoutTheToken) {
    FakeShell shell;
    // The first announce, before any save, sends the signed-out status.
    announce_account(store, shell);
    {
        auto guard = store.lock();
        store.save(guard, ada);
    }
    announce_account(store, shell);
    const auto events = shell.emissions_of("account");
    ASSERT_EQ(events.size(), 2u);
    // An empty target: the event is not addressed to one window.
    EXPECT_FALSE(events[0].target);
    EXPECT_EQ(events[0].payload, Json({{"signedIn", false}}));
    // dump writes the keys in alphabetical order, so the order here differs from the record's.
    EXPECT_EQ(events[1].payload.dump(),
              R"({"email":"ada@example.com","name":"Ada","signedIn":true})");
    EXPECT_EQ(events[1].payload.dump().find("secret-token"), std::string::npos);
}

}  // namespace
}  // namespace marlowen
