#pragma once

#include <string>
#include <string_view>

namespace marlowen {

// The application a selection was made in. On a desktop that knows no application identifiers
// both members hold the executable's file name; both are empty when it cannot be found.
struct AppIdentity {
    std::string name;
    std::string id;
    // The application is this program itself (its popup or welcome window).
    bool own = false;
    friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

// The identity for an executable's path: its file name after the last separator, kept as it
// is, in both members.
AppIdentity identity_from_executable(std::string_view path, char separator);

// Web browsers read their own selections better than we can; their selections are left alone
// unless the user asks for them. The list and its rule are shared with the pages
// (shared/browsers.json): the id or the name, its A to Z lowered, begins with one of the
// prefixes or is one of the programs, optionally followed by one ".exe".
bool is_browser(const AppIdentity& app);

}  // namespace marlowen
