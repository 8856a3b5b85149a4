// For the end-to-end tests: installs the GNOME Shell extension exactly as the settings' Install
// button does, for the session this process runs in.

#include <glib.h>

#include <cstdio>
#include <filesystem>

#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"
#include "platform/linux/posix/posix_files.hpp"

int main() {
    marlowen::GnomeShellHelper helper(std::filesystem::path(g_get_user_data_dir()) / "gnome-shell" /
                                      "extensions");
    marlowen::PosixFiles files;
    const auto installed = helper.install(files);
    if (!installed) {
        std::fprintf(stderr, "%s\n", installed.error().c_str());
        return 1;
    }
    return 0;
}
