/*
 * Checks how single lines in the /proc/pid/maps format are judged, and then pages out the running
 * test process itself. file_range accepts a line and fills a FileRange only when the mapping is
 * file-backed, private, not writable, with a live file and a start below its end. Heap, vvar,
 * anonymous, shared, deleted and malformed lines are all refused. The second test calls
 * page_out_file_mappings on this process and then checks that code and data are still usable.
 */
#include "platform/linux/posix/page_out.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marlowen {
namespace {

// Each refused row differs from the first accepted one in a single respect: writable, shared,
// deleted file, anonymous or pseudo mapping, no path, or an end below its start.
TEST(PageOut, TakesOnlyFilesMappedPrivatelyAndNotWritten) {
    const struct {
        const char* line;
        bool taken;
    } cases[] = {
        {"7f0000001000-7f0000003000 r-xp 00001000 08:01 42   /usr/lib/libx.so.1", true},
        {"7f0000003000-7f0000004000 r--p 00003000 08:01 42   /usr/lib/libx.so.1", true},
        {"7f0000004000-7f0000005000 rw-p 00004000 08:01 42   /usr/lib/libx.so.1", false},
        {"7f0000005000-7f0000006000 r--s 00000000 08:01 43   /dev/shm/shared", false},
        {"7f0000006000-7f0000007000 r-xp 00000000 08:01 44   /tmp/gone (deleted)", false},
        {"55d000000000-55d000021000 rw-p 00000000 00:00 0    [heap]", false},
        {"7ffc00000000-7ffc00021000 r--p 00000000 00:00 0    [vvar]", false},
        {"7f0000008000-7f0000009000 ---p 00000000 00:00 0", false},
        {"7f000000a000-7f0000009000 r-xp 00000000 08:01 45   /usr/lib/backwards.so", false},
        {"nonsense", false},
        {"", false},
    };
    for (const auto& c : cases) {
        FileRange range;
        EXPECT_EQ(file_range(c.line, range), c.taken) << c.line;
    }
    // A fresh range is used so that values left over from the loop cannot make the address check
    // pass.
    FileRange range;
    ASSERT_TRUE(file_range(cases[0].line, range));
    EXPECT_EQ(range.from, 0x7f0000001000u);
    EXPECT_EQ(range.to, 0x7f0000003000u);
}

// The pages come back from the files when they are used again: the program runs on.
TEST(PageOut, TheProcessRunsOnAfterItsFilesPagesWereGivenBack) {
    // The string is built before and after the page-out: library code whose pages were dropped
    // must fault back in and give the same result.
    const std::string before = std::to_string(12345);
    EXPECT_GT(page_out_file_mappings(), 0u);
    EXPECT_EQ(std::to_string(12345), before);
}

}  // namespace
}  // namespace marlowen
