/*
 * Places settings.json and account.json in the roaming data folder and the logs in the local one,
 * each under kIdentifier; a folder the shell cannot name leaves its paths empty.
 */
#include "app/paths.hpp"

#include "app/identity.hpp"
#include "base/shell.hpp"

namespace marlowen {

DataPaths DataPaths::from(Shell& shell) {
    DataPaths paths;
    if (auto roaming = shell.roaming_data_dir()) {
        const auto config = *roaming / kIdentifier;
        paths.settings_file = config / "settings.json";
        paths.account_file = config / "account.json";
    }
    if (auto local = shell.local_data_dir()) paths.log_dir = *local / kIdentifier / "logs";
    return paths;
}

}  // namespace marlowen
