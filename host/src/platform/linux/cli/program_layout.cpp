/*
 * Finds the private programs from the front's path and the front from the desktop program's path,
 * trying the installed layout first and then the build folder's.
 */
#include "platform/linux/cli/program_layout.hpp"

#include <array>
#include <system_error>

namespace marlowen {
namespace {

bool is_program(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw; a missing or unreadable path is simply not a
    // program.
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<std::filesystem::path> private_program_of(const std::filesystem::path& front,
                                                        const char* name) {
    const std::filesystem::path dir = front.parent_path();
    // From bin/marlowen, ../lib/marlowen/NAME is the installed place; from a build folder,
    // lib/marlowen/NAME beside the front.
    const std::array candidates = {dir / ".." / "lib" / "marlowen" / name,
                                   dir / "lib" / "marlowen" / name};
    for (const auto& candidate : candidates) {
        if (is_program(candidate)) return candidate.lexically_normal();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> front_of(const std::filesystem::path& desktop) {
    const std::filesystem::path dir = desktop.parent_path();
    // The desktop program must sit in a folder named marlowen inside one named lib, or no front is
    // looked for.
    if (dir.filename() != "marlowen" || dir.parent_path().filename() != "lib") return std::nullopt;
    const std::filesystem::path root = dir.parent_path().parent_path();
    // root is the folder above lib: bin/marlowen there for an install, marlowen there for a build.
    const std::array candidates = {root / "bin" / "marlowen", root / "marlowen"};
    for (const auto& candidate : candidates) {
        if (is_program(candidate)) return candidate.lexically_normal();
    }
    return std::nullopt;
}

}  // namespace marlowen
