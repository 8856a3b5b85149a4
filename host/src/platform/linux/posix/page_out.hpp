#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marlowen {

// Asks the kernel to take back the pages of the files this process maps (its libraries' code and
// read-only data) that no other process maps: while the program waits with its pages gone, most
// of the web engine's code it once ran is not needed, and it is read again from the page cache
// when it is. Pages shared with other processes, and pages this process wrote to, stay. Returns
// how many mappings were asked; 0 where the kernel has no such request (before Linux 5.4).
std::size_t page_out_file_mappings();

// One line of /proc/self/maps: the range, when it maps a file that is not written to.
struct FileRange {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};
bool file_range(std::string_view maps_line, FileRange& range);

}  // namespace marlowen
