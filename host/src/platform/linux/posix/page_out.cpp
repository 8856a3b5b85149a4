/*
 * Finds the file mappings this process holds that are private, not writable and backed by a path
 * that still exists, and asks the kernel to reclaim each one. page_out_file_mappings reads
 * /proc/self/maps a line at a time, file_range parses each line and says whether it qualifies, and
 * the count of accepted madvise calls is returned.
 */
#include "platform/linux/posix/page_out.hpp"

#include <sys/mman.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>

#ifndef MADV_PAGEOUT
// For headers that lack the name; a kernel without the advice answers EINVAL, which the loop turns
// into 0.
#define MADV_PAGEOUT 21
#endif

namespace marlowen {

bool file_range(std::string_view line, FileRange& range) {
    // "from-to perms offset dev inode   path"
    const auto dash = line.find('-');
    const auto space = line.find(' ');
    // The range is the first field, so its dash must come before the first space, as in "7f00-7f10
    // r-xp".
    if (dash == std::string_view::npos || space == std::string_view::npos || dash > space)
        return false;
    const auto perms = line.substr(space + 1, 4);
    // Writable mappings hold what the process wrote; shared ones are other processes' too.
    if (perms.size() != 4 || perms[1] != '-' || perms[3] != 'p') return false;
    // Only a field starting with "/" names a file: anonymous, [heap] and [stack] lines have none.
    const auto slash = line.find(" /");
    if (slash == std::string_view::npos || line.ends_with(" (deleted)")) return false;
    const auto from_text = line.substr(0, dash);
    const auto to_text = line.substr(dash + 1, space - dash - 1);
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    const auto a = std::from_chars(from_text.data(), from_text.data() + from_text.size(), from, 16);
    const auto b = std::from_chars(to_text.data(), to_text.data() + to_text.size(), to, 16);
    // Each bound must be hex that fills its whole field, and an empty range such as 7f00-7f00 is
    // refused.
    if (a.ec != std::errc() || b.ec != std::errc() ||
        a.ptr != from_text.data() + from_text.size() || b.ptr != to_text.data() + to_text.size() ||
        from >= to)
        return false;
    range = {from, to};
    return true;
}

std::size_t page_out_file_mappings() {
    std::ifstream maps("/proc/self/maps");
    std::size_t asked = 0;
    for (std::string line; std::getline(maps, line);) {
        FileRange range;
        if (!file_range(line, range)) continue;
        // The advice only drops pages: it never changes what the process reads there.
        if (madvise(reinterpret_cast<void*>(range.from), range.to - range.from, MADV_PAGEOUT) !=
            0) {
            // EINVAL on the first request means the kernel lacks the advice; after a success it
            // concerns that mapping only, which is skipped.
            if (errno == EINVAL && asked == 0) return 0;
            continue;
        }
        ++asked;
    }
    return asked;
}

}  // namespace marlowen
