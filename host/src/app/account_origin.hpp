#pragma once

#include <string_view>

namespace marlowen {

// The account service's HTTPS origin, without a final "/": fixed when the program is built, and
// read here only. Sign-in and synchronisation talk to it, and the pages link to its account page
// through the value the bridge script hands them.
std::string_view account_origin();

// Whether a page may have `url` opened in the browser: it lies below the maker's site prefix or
// below the account service's origin `base` (the same site in a released build).
bool may_open_from_page(std::string_view url, std::string_view base = account_origin());

}  // namespace marlowen
