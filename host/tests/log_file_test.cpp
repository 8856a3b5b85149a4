/*
 * Tests write_start_line and write_log_line, which append lines to marlowen.log in the logs folder
 * they are given and create the folders if needed. Each line is the clock's whole seconds since
 * 1970, a space, the text and a newline. A start line's text is "start", the build's version and
 * "trusted=true". Before a line is written, a current file larger than 524,288 bytes is moved to
 * marlowen.old.log, replacing whatever was there, and the new line starts a fresh file. Failures
 * write nothing and raise nothing.
 */
#include "app/log_file.hpp"

#include <gtest/gtest.h>

#include "app/identity.hpp"
#include "support/fakes.hpp"
#include "support/system_files.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The start line of a start at `seconds`, for this build's version.
std::string start_line(const char* seconds) {
    return std::string(seconds) + " start " + std::string(kVersion) + " trusted=true\n";
}

class LogFileTest : public ::testing::Test {
  protected:
    std::filesystem::path logs() const { return dir.path() / "local" / "app" / "logs"; }
    std::filesystem::path current() const { return logs() / "marlowen.log"; }
    std::filesystem::path old() const { return logs() / "marlowen.old.log"; }

    TempDir dir;
    testing::SystemFiles files;
    // The clock sits 999 ms past a whole second, so the expected "1700000000" shows that seconds
    // are truncated, not rounded.
    FakeClock clock{std::chrono::system_clock::time_point(1'700'000'000'999ms)};
};

TEST_F(LogFileTest, TheFirstStartCreatesTheFoldersAndOneLine) {
    write_start_line(files, logs(), clock);
    EXPECT_EQ(read_bytes(current()), start_line("1700000000"));
    EXPECT_FALSE(std::filesystem::exists(old()));
}

TEST_F(LogFileTest, EachStartAppendsALineWithItsOwnSeconds) {
    write_start_line(files, logs(), clock);
    clock.advance(1s);
    write_start_line(files, logs(), clock);
    EXPECT_EQ(read_bytes(current()), start_line("1700000000") + start_line("1700000001"));
}

TEST_F(LogFileTest, ALaterLineFollowsTheStartLineWithItsOwnSeconds) {
    write_start_line(files, logs(), clock);
    clock.advance(5s);
    write_log_line(files, logs(), clock, "watcher: the Wayland connection broke");
    EXPECT_EQ(read_bytes(current()),
              start_line("1700000000") + "1700000005 watcher: the Wayland connection broke\n");
}

TEST_F(LogFileTest, AClockBefore1970WritesZero) {
    // A time 5 s before 1970 gives a negative count, which is written as 0.
    FakeClock early{std::chrono::system_clock::time_point(-5000ms)};
    write_start_line(files, logs(), early);
    EXPECT_EQ(read_bytes(current()), start_line("0"));
}

TEST_F(LogFileTest, RotatesFrom524289BytesOn) {
    const std::string line = start_line("1700000000");
    write_bytes(old(), "the generation before\n");

    // A file of exactly 524,288 bytes is kept and appended to, and the old file is left alone. At
    // 524,289 bytes the file is moved over the old one, and the current file holds only the new
    // line.
    const std::string at_limit(524'288, 'a');
    write_bytes(current(), at_limit);
    write_start_line(files, logs(), clock);
    EXPECT_EQ(read_bytes(current()), at_limit + line);
    EXPECT_EQ(read_bytes(old()), "the generation before\n");

    const std::string over_limit(524'289, 'b');
    write_bytes(current(), over_limit);
    write_start_line(files, logs(), clock);
    EXPECT_EQ(read_bytes(current()), line);
    EXPECT_EQ(read_bytes(old()), over_limit);
}

TEST_F(LogFileTest, FailuresAreSilent) {
    // With no logs folder at all (nullopt), nothing is created, not even the "local" directory.
    write_start_line(files, std::nullopt, clock);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A plain file in place of a folder on the path makes the write fail quietly and leaves that
    // file's contents untouched.
    write_bytes(dir.path() / "local", "a file where the folder should be");
    write_start_line(files, logs(), clock);
    EXPECT_EQ(read_bytes(dir.path() / "local"), "a file where the folder should be");
}

}  // namespace
}  // namespace marlowen
