/*
 * Checks two things: the autostart entry text starts exactly the program path it is given, however
 * awkward that path is, and XdgAutostart's enable, disable and enabled behave correctly on an
 * entry file inside the folder it was built with. program_started_by reads an entry the way a
 * desktop does. It undoes the key file's escaping, turns `%%` back into `%`, and then splits the
 * Exec value into shell-style arguments. It passes only when that yields one argument equal to the
 * path. The fixture's autostart folder lies in a fresh temporary directory and does not exist
 * until a test creates it.
 */
#include "platform/linux/posix/xdg_autostart.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

// What a desktop runs for the entry: the key file's unescaping, then the Exec field's own
// field codes and quoting.
std::string program_started_by(const std::string& entry) {
    GKeyFile* file = g_key_file_new();
    EXPECT_TRUE(
        g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr));
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    g_key_file_free(file);
    std::string command = exec != nullptr ? exec : "";
    g_free(exec);
    std::string expanded;
    // Only `%%` is undone here, so "100%%/x" becomes "100%/x" and any other field code is copied
    // as it stands.
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == '%') ++i;
        expanded += command[i];
    }
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(expanded.c_str(), &argc, &argv, nullptr)) return "<unparsable>";
    // Exactly one argument is required, so a path split at one of its spaces reports "<several
    // arguments>" rather than a wrong program.
    std::string program = argc == 1 ? std::string(argv[0]) : std::string("<several arguments>");
    g_strfreev(argv);
    return program;
}

TEST(AutostartEntryTest, StartsExactlyTheProgramItNamesWhateverItsPath) {
    // The paths carry spaces, double quotes, a dollar sign, backticks, a backslash, a percent
    // sign, a semicolon, an ampersand and a pipe, each of which needs escaping in either the key
    // file or the Exec field.
    for (const std::string path : {
             "/usr/bin/marlowen",
             "/home/ada/My Apps/marlowen",
             "/opt/a \"quoted\" $HOME `cmd` back\\slash 100%/marlowen",
             "/tmp/semi;colon & pipe|/marlowen",
         }) {
        SCOPED_TRACE(path);
        const std::string entry = autostart_entry(path);
        EXPECT_EQ(program_started_by(entry), path);
        EXPECT_NE(entry.find("Name=Marlowen\n"), std::string::npos);
        EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
    }
}

class XdgAutostartTest : public ::testing::Test {
  protected:
    // Writes raw text straight into the entry file, creating the folder first, to stand for an
    // entry the desktop's own settings have edited.
    void write_entry(const std::string& text) {
        std::filesystem::create_directories(dir.path() / "autostart");
        std::ofstream(autostart.entry_file()) << text;
    }

    testing::TempDir dir;
    // The folder named here does not exist until enable or write_entry creates it.
    XdgAutostart autostart{dir.path() / "autostart", "/usr/bin/marlowen"};
};

TEST_F(XdgAutostartTest, ReportsTheEntryAsTheDesktopWouldUseIt) {
    // enabled gives an optional bool; a folder that is simply absent reads as false, not as
    // unknown.
    EXPECT_EQ(autostart.enabled(), false) << "no folder yet";

    ASSERT_TRUE(autostart.enable());
    EXPECT_EQ(autostart.enabled(), true);
    ASSERT_TRUE(autostart.disable());
    EXPECT_EQ(autostart.enabled(), false);
    EXPECT_FALSE(std::filesystem::exists(autostart.entry_file()));
    EXPECT_TRUE(autostart.disable()) << "nothing to remove is no failure";

    // Switched off in the desktop's own settings; turning it on from the program rewrites the
    // entry, switched on.
    for (const std::string off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        // The two keys a desktop uses to switch an entry off are Hidden=true and the GNOME key;
        // each must read as disabled, and enable must leave an entry that reads as enabled again.
        SCOPED_TRACE(off);
        write_entry("[Desktop Entry]\nType=Application\nName=Marlowen\nExec=/usr/bin/marlowen\n" +
                    off);
        EXPECT_EQ(autostart.enabled(), false);
        ASSERT_TRUE(autostart.enable());
        EXPECT_EQ(autostart.enabled(), true);
    }
}

TEST_F(XdgAutostartTest, AnUnreadableFolderIsReportedAsUnknown) {
    // A file where the folder should be: it cannot be listed, whoever runs the test.
    std::ofstream(dir.path() / "autostart") << "not a folder";
    // A folder that cannot be listed gives std::nullopt, which is distinct from false.
    EXPECT_EQ(autostart.enabled(), std::nullopt);
}

}  // namespace
}  // namespace marlowen
