/*
 * Tests SettingsStore on real files in a temporary folder, then the core's settings commands
 * through CoreTest. The store reads settings.json strictly with an empty object as fallback,
 * writes it whole as pretty JSON, and drops writes from an older generation. The core checks each
 * new value's type and file size, broadcasts it, keeps an unreadable file beside the first change,
 * and decides first run from whether the file exists.
 */
#include "app/settings_store.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/core_fixture.hpp"
#include "support/system_files.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

using testing::CoreTest;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

class SettingsStoreTest : public ::testing::Test {
  protected:
    // dir is declared before store, so it exists when store's initializer calls file(); the
    // fixture does not create the app folder.
    std::filesystem::path file() const { return dir.path() / "app" / "settings.json"; }

    TempDir dir;
    testing::SystemFiles files;
    SettingsStore store{files, file()};
};

TEST_F(SettingsStoreTest, LoadFallsBackToAnEmptyObjectAndNeverTouchesTheFile) {
    struct Case {
        std::string bytes;
        Json expected;
    };
    // Each refused input reads as an empty object: a byte order mark, a cut-off string, an invalid
    // UTF-8 byte, 129 nested arrays, text after the value, and an empty file. Duplicate keys keep
    // the last value.
    const Case cases[] = {
        {"{\n  \"theme\": \"dark\"\n}", {{"theme", "dark"}}},
        {"null", nullptr},  // a valid value is taken as it is
        {"42", 42},
        {"[1,2]", {1, 2}},
        {R"({"zone":"a","zone":"b"})", {{"zone", "b"}}},
        {"\xEF\xBB\xBF{\"theme\":\"dark\"}", Json::object()},
        {"{\"theme\": \"da", Json::object()},
        {"{\"theme\":\"\xff\"}", Json::object()},
        {std::string(129, '[') + std::string(129, ']'), Json::object()},
        {"{} trailing", Json::object()},
        {"", Json::object()},
    };
    for (const Case& c : cases) {
        write_bytes(file(), c.bytes);
        EXPECT_EQ(store.load(), c.expected) << c.bytes;
        // The bytes are compared after each load, so loading, even a failed one, must leave the
        // file as it was.
        EXPECT_EQ(read_bytes(file()), c.bytes);
    }
}

TEST_F(SettingsStoreTest, LoadWithoutAReadableFile) {
    EXPECT_EQ(store.load(), Json::object());  // no file
    std::filesystem::create_directories(file());
    EXPECT_EQ(store.load(), Json::object());  // a folder in its place
    testing::SystemFiles disk;
    EXPECT_EQ(SettingsStore(disk, std::nullopt).load(), Json::object());  // no folder known
}

TEST_F(SettingsStoreTest, SaveCreatesTheFolderAndReplacesTheWholeFile) {
    store.save(Json{{"zone", "Europe/Berlin"}, {"theme", "dark"}, {"extraZones", {"UTC"}}});
    // Keys come out sorted with a two-space indent and no trailing newline, while an empty object
    // and null are written compactly.
    EXPECT_EQ(read_bytes(file()),
              "{\n  \"extraZones\": [\n    \"UTC\"\n  ],\n  \"theme\": \"dark\",\n"
              "  \"zone\": \"Europe/Berlin\"\n}");
    store.save(Json::object());
    EXPECT_EQ(read_bytes(file()), "{}");
    store.save(nullptr);
    EXPECT_EQ(read_bytes(file()), "null");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SettingsStoreTest, SaveFailuresAreSwallowed) {
    // A regular file where the folder should be: no one, not even root, can write below it.
    write_bytes(dir.path() / "blocked", "");
    // The path runs through a regular file, so the folder cannot be made; save must return quietly
    // and create nothing.
    SettingsStore blocked(files, dir.path() / "blocked" / "app" / "settings.json");
    blocked.save(Json{{"a", 1}});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "blocked" / "app"));
    SettingsStore nowhere(files, std::nullopt);
    nowhere.save(Json{{"a", 1}});
}

TEST_F(SettingsStoreTest, AnOlderGenerationNeverOverwritesANewerOne) {
    store.save(Json{{"v", 2}}, 2);
    // Generation 1 arriving after generation 2 is dropped, so the file still holds v 2; generation
    // 3 is written.
    store.save(Json{{"v", 1}}, 1);
    EXPECT_EQ(store.load(), Json({{"v", 2}}));
    store.save(Json{{"v", 3}}, 3);
    EXPECT_EQ(store.load(), Json({{"v", 3}}));
}

// Through the commands, as a page script sees it.
class SettingsCommandsTest : public CoreTest {};

TEST_F(SettingsCommandsTest, SetSettingsStoresWritesAndBroadcasts) {
    start();
    const Json value = {{"zone", "Europe/Berlin"}, {"theme", "dark"}};
    EXPECT_EQ(call("set_settings", {{"value", value}}), Json(nullptr));
    // The file is already written when the command returns, in the same pretty form as
    // SettingsStore::save.
    EXPECT_EQ(read_bytes(settings_file()),
              "{\n  \"theme\": \"dark\",\n  \"zone\": \"Europe/Berlin\"\n}");
    EXPECT_EQ(call("get_settings"), value);
    const auto events = shell.emissions_of("settings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].target);  // every window, the caller's own included
    EXPECT_EQ(events[0].payload, value);
}

// Only an object that settings.json can hold and give back at the next start becomes the
// settings: anything else is refused, and the settings, the file and the pages stay as they were.
TEST_F(SettingsCommandsTest, OnlyAnObjectOfBoundedSizeIsTaken) {
    start();
    call("set_settings", {{"value", {{"theme", "dark"}}}});
    const auto file = read_bytes(settings_file());
    ASSERT_TRUE(file);
    // What the pretty file adds to the one member: braces, indent, quotes, colon and newlines.
    const std::string fits(kMaxSettingsBytes - 16, 'x');
    // The pretty file adds 16 bytes around the string: 13 before it (brace, newline, two spaces,
    // the quoted key, colon, space, quote) and 3 after it (quote, newline, brace). So fits makes a
    // file of exactly kMaxSettingsBytes, which is taken, and too_large makes one 16 bytes over.
    const std::string too_large(kMaxSettingsBytes, 'x');
    struct Case {
        const char* what;
        Json value;
    };
    const Case refused[] = {
        {"a number", 42},
        {"null", nullptr},
        {"an array", Json::array({1, 2})},
        {"a string", "dark"},
        {"an object too large for the file", {{"zone", too_large}}},
    };
    for (const Case& c : refused) {
        const auto reply = call("set_settings", {{"value", c.value}});
        ASSERT_FALSE(reply) << c.what;
        EXPECT_NE(reply.error().find("`value`"), std::string::npos) << c.what;
        EXPECT_EQ(call("get_settings"), Json({{"theme", "dark"}})) << c.what;
        EXPECT_EQ(read_bytes(settings_file()), file) << c.what;
    }
    // Only the first set_settings was broadcast; none of the refused values was announced.
    EXPECT_EQ(shell.emissions_of("settings").size(), 1u);

    EXPECT_EQ(call("set_settings", {{"value", {{"zone", fits}}}}), Json(nullptr));
    EXPECT_EQ(read_bytes(settings_file()).value_or("").size(), kMaxSettingsBytes);
    // A fresh start re-reads the file, showing that a value at the exact bound survives the round
    // trip.
    start();
    EXPECT_EQ(call("get_settings"), Json({{"zone", fits}}));
}

// A synchronisation's record is held to the same bound: the local one stays in force.
TEST_F(SettingsCommandsTest, ASynchronisedRecordTooLargeForTheFileIsNotTaken) {
    start();
    call("set_settings", {{"value", {{"theme", "dark"}}}});
    const Json too_large = {{"theme", "dark"}, {"zone", std::string(kMaxSettingsBytes, 'x')}};
    // Both a record over the bound and a non-object are refused with false and no broadcast.
    EXPECT_FALSE(core->apply_synced_settings(too_large, core->settings_generation()));
    EXPECT_FALSE(core->apply_synced_settings(Json(42), core->settings_generation()));
    EXPECT_EQ(call("get_settings"), Json({{"theme", "dark"}}));
    EXPECT_EQ(shell.emissions_of("settings").size(), 1u);
    const Json fits = {{"theme", "light"}};
    EXPECT_TRUE(core->apply_synced_settings(fits, core->settings_generation()));
    EXPECT_EQ(call("get_settings"), fits);
}

TEST_F(SettingsCommandsTest, ARefusedFileReadsAsEmptyAndIsKeptBesideTheFirstChange) {
    std::size_t kept = 0;
    for (const std::string& refused :
         {std::string("\xEF\xBB\xBF{\"theme\":\"dark\"}"), std::string("{\"theme\":\"dark\",}"),
          std::string("{\"theme\":\"dark\"}\0", 17), std::string("{\"zone\":\"Z\xFCrich\"}")}) {
        // The four files are a byte order mark, a trailing comma, a NUL after the object (the
        // length 17 keeps it), and a Latin-1 byte that is not valid UTF-8.
        SCOPED_TRACE(refused);
        write_bytes(settings_file(), refused);
        std::filesystem::remove(settings_file().string() + ".unreadable");
        start();
        // A file that exists but fails to parse counts as no first run and loads as an empty
        // object, with its bytes untouched.
        EXPECT_FALSE(core->first_run());
        EXPECT_EQ(call("get_settings"), Json::object());
        EXPECT_EQ(read_bytes(settings_file()), refused);
        call("set_settings", {{"value", {{"theme", "light"}}}});
        EXPECT_EQ(read_bytes(settings_file()), "{\n  \"theme\": \"light\"\n}");
        EXPECT_EQ(read_bytes(settings_file().string() + ".unreadable"), refused);
        // Only the first change keeps it.
        call("set_settings", {{"value", {{"theme", "dark"}}}});
        // files records changes across passes, so exactly one more copy per pass means the second
        // change did not copy again.
        EXPECT_EQ(files.changes_to("settings.json.unreadable").size(), ++kept);
        core.reset();
    }
    // A readable file leaves nothing beside it.
    write_bytes(settings_file(), "{}");
    std::filesystem::remove(settings_file().string() + ".unreadable");
    start();
    call("set_settings", {{"value", {{"n", 1}}}});
    EXPECT_FALSE(std::filesystem::exists(settings_file().string() + ".unreadable"));
}

#ifndef _WIN32
// A FIFO stands in place of settings.json and /dev/zero behind the account file. Start must still
// return and take neither as data, and the later save still reads back as the pretty file.
TEST_F(SettingsCommandsTest, APipeOrADeviceInPlaceOfTheFilesNeitherHangsNorSignsIn) {
    std::filesystem::create_directories(config_dir());
    ASSERT_EQ(::mkfifo(settings_file().c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", account_file());
    start();
    EXPECT_EQ(call("get_settings"), Json::object());
    EXPECT_EQ(call("account_status"), Json({{"signedIn", false}}));
    call("set_settings", {{"value", {{"n", 1}}}});
    EXPECT_EQ(read_bytes(settings_file()), "{\n  \"n\": 1\n}");
}
#endif

TEST_F(SettingsCommandsTest, AnUnwritableFolderLeavesTheNewValueInForce) {
    // With a regular file named config in the temporary folder, saving is expected to fail, yet
    // the command answers null, keeps the new value in force and broadcasts it once.
    write_bytes(dir.path() / "config", "not a folder");
    start();
    EXPECT_EQ(call("set_settings", {{"value", {{"theme", "dark"}}}}), Json(nullptr));
    EXPECT_EQ(call("get_settings"), Json({{"theme", "dark"}}));
    EXPECT_EQ(shell.emissions_of("settings").size(), 1u);
}

TEST_F(SettingsCommandsTest, FirstRunWritesAnEmptyObjectAndShowsTheWelcomeWindow) {
    start();
    EXPECT_TRUE(core->first_run());
    EXPECT_EQ(call("get_settings"), Json::object());
    core->finish_first_run();
    // finish_first_run writes the empty object compactly, then shows the welcome window and
    // focuses it once.
    EXPECT_EQ(read_bytes(settings_file()), "{}");
    EXPECT_TRUE(shell.window("welcome").visible);
    EXPECT_EQ(shell.window("welcome").focused, 1);

    start();  // the second start
    EXPECT_FALSE(core->first_run());
}

TEST_F(SettingsCommandsTest, FirstRunNeverOverwritesSettingsASynchronisationWroteFirst) {
    start();
    ASSERT_TRUE(core->first_run());
    // The periodic synchronisation starts before the first run ends and may take the
    // account's settings at once.
    const Json merged = {{"theme", "dark"}};
    // replace_settings returns the generation for this value, and the save passes it on, as a
    // synchronisation would.
    core->settings_store().save(merged, core->state().replace_settings(merged));
    core->finish_first_run();
    // finish_first_run leaves the synchronised file in place but still shows the welcome window.
    EXPECT_EQ(read_bytes(settings_file()), "{\n  \"theme\": \"dark\"\n}");
    EXPECT_TRUE(shell.window("welcome").visible);
}

TEST_F(SettingsCommandsTest, AGarbageFileIsNoFirstRun) {
    // Any existing file, even one that fails to parse, makes the start not a first run.
    write_bytes(settings_file(), "garbage");
    start();
    EXPECT_FALSE(core->first_run());
    EXPECT_EQ(call("get_settings"), Json::object());
}

TEST_F(SettingsCommandsTest, WithoutAConfigurationFolderEveryStartIsAFirstRun) {
    // Without the roaming folder no settings path is known, so no file can mark the first run as
    // done, and finish_first_run changes no file.
    shell.roaming.reset();
    start();
    EXPECT_TRUE(core->first_run());
    core->finish_first_run();
    EXPECT_TRUE(shell.window("welcome").visible);
    EXPECT_TRUE(files.changes().empty());
}

}  // namespace
}  // namespace marlowen
