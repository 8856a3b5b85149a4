/*
 * Builds the name prefix that replace gives its temporary files, and deletes any leftovers bearing
 * that prefix in the file's folder.
 */
#include "base/files.hpp"

#include <system_error>

namespace marlowen {

std::filesystem::path::string_type temporary_prefix(const std::filesystem::path& file) {
    // For "settings.json" the prefix is ".settings.json.tmp-". The ASCII suffix is widened one
    // character at a time, which also works where path characters are wide.
    std::filesystem::path::string_type prefix(1, '.');
    prefix += file.filename().native();
    for (const char c : std::string_view(".tmp-")) {
        prefix += static_cast<std::filesystem::path::value_type>(c);
    }
    return prefix;
}

void remove_temporaries_beside(const std::filesystem::path& file) {
    const auto prefix = temporary_prefix(file);
    std::error_code error;
    // If the folder cannot be opened, the loop sees no entries. Links and non-regular entries are
    // skipped.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        std::error_code ignored;
        if (entry.path().filename().native().starts_with(prefix) && !entry.is_symlink(ignored) &&
            entry.is_regular_file(ignored)) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace marlowen
