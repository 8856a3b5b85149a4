/*
 * Tests the generated GNOME Shell extension: reading the shell's major version, choosing the file
 * set and declared shell versions for a major, writing those files to the user's extensions
 * folder, and building the command a custom shortcut runs. Helpers turn gnome_extension_files into
 * a name-to-content map and read metadata.json, checking its uuid on each read.
 */
#include "platform/linux/desktop_helpers/gnome_extension.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "base/json.hpp"
#include "platform/linux/posix/posix_files.hpp"
#include "platform/linux/posix/xdg_autostart.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

std::map<std::string, std::string> files_for(int major) {
    std::map<std::string, std::string> out;
    for (auto& [name, content] : gnome_extension_files(major)) out[name] = content;
    return out;
}

std::vector<std::string> declared_versions(const std::map<std::string, std::string>& files) {
    const Json meta = Json::parse(files.at("metadata.json"));
    EXPECT_EQ(meta.at("uuid"), std::string(kGnomeExtensionUuid));
    return meta.at("shell-version").get<std::vector<std::string>>();
}

bool has(const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

TEST(GnomeExtensionTest, ShellMajorVersion) {
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"43.9", 43},       {"45.rc", 45},          {"48", 48},
        {"", std::nullopt}, {"beta", std::nullopt}, {"0.1", std::nullopt},
    };
    // Only a leading major number counts: "45.rc" gives 45, while empty or non-numeric text and
    // "0.1" give nothing.
    for (const auto& [text, want] : cases) EXPECT_EQ(gnome_shell_major(text), want) << text;
}

// GNOME refuses an extension whose metadata does not name the running release, and loads
// 45 and later only as modules.
TEST(GnomeExtensionTest, EachShellGetsTheFormatItLoadsAndIsNamedInTheMetadata) {
    // 43 and 44 get the form with an init function and a logic.js without an export, and must not
    // claim 45.
    for (int major : {43, 44}) {
        const auto files = files_for(major);
        const auto versions = declared_versions(files);
        EXPECT_TRUE(has(versions, std::to_string(major))) << major;
        EXPECT_FALSE(has(versions, "45")) << major;
        EXPECT_NE(files.at("extension.js").find("function init()"), std::string::npos);
        EXPECT_EQ(files.at("logic.js").find("export {"), std::string::npos);
    }
    // 45 and later, including 72, get a module whose extension.js exports a default class and
    // whose logic.js ends with exactly the export line.
    for (int major : {45, 49, 72}) {
        const auto files = files_for(major);
        const auto versions = declared_versions(files);
        EXPECT_TRUE(has(versions, std::to_string(major))) << major;
        EXPECT_FALSE(has(versions, "44")) << major;
        EXPECT_NE(files.at("extension.js").find("export default class"), std::string::npos);
        const std::string& logic = files.at("logic.js");
        const std::string tail = "\nexport { MarlowenReporter };\n";
        ASSERT_GE(logic.size(), tail.size());
        EXPECT_EQ(logic.substr(logic.size() - tail.size()), tail);
    }
    // One logic for both formats.
    const std::string legacy = files_for(43).at("logic.js");
    // The module's logic.js must begin with the whole legacy text, so the two differ only by the
    // appended export.
    EXPECT_EQ(files_for(45).at("logic.js").substr(0, legacy.size()), legacy);
}

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GnomeExtensionTest, WritesTheUserCopyOverAnOlderOne) {
    testing::TempDir home;
    PosixFiles files;
    const auto extensions = home.path() / "gnome-shell" / "extensions";
    ASSERT_TRUE(write_gnome_extension(files, extensions, 45));
    // Writing 43 after 45 checks that each 43 file replaces the newer copy's content.
    ASSERT_TRUE(write_gnome_extension(files, extensions, 43));
    const auto dir = extensions / std::string(kGnomeExtensionUuid);
    for (const auto& [name, content] : gnome_extension_files(43)) {
        EXPECT_EQ(read_all(dir / name), content) << name;
    }
    // Where it cannot be written, the reason names the place.
    std::ofstream(home.path() / "blocked") << "a file, not a folder";
    // A regular file where the folder should be makes the write fail.
    const auto failed = write_gnome_extension(files, home.path() / "blocked", 43);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("blocked"), std::string::npos);
}

// What a desktop's custom shortcut runs must start this program, whatever its path.
TEST(GnomeExtensionTest, CardCommandStartsThisProgram) {
    testing::TempDir dir;
    const auto installed = dir.path() / "marlowen";
    std::ofstream(installed) << "";
    // When both arguments name the same file the command is the bare name; other paths are quoted
    // so that g_shell_parse_argv splits them into exactly the path and --card.
    EXPECT_EQ(card_command(installed, installed.c_str()), "marlowen --card");
    for (const std::string path : {"/opt/My Apps/marlowen", "/home/o'brien/marlowen"}) {
        const std::string command = card_command(path, installed.c_str());
        gint argc = 0;
        gchar** argv = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(command.c_str(), &argc, &argv, nullptr)) << command;
        ASSERT_EQ(argc, 2) << command;
        EXPECT_EQ(std::string(argv[0]), path);
        EXPECT_EQ(std::string(argv[1]), "--card");
        g_strfreev(argv);
    }
    // With no second argument the path is single-quoted even though it needs no quoting.
    EXPECT_EQ(card_command("/opt/x/marlowen", nullptr), "'/opt/x/marlowen' --card");
}

}  // namespace
}  // namespace marlowen
