#include "app/account_origin.hpp"

#include "app/identity.hpp"

#ifndef MARLOWEN_ACCOUNT_BASE
#error "MARLOWEN_ACCOUNT_BASE names the account service's HTTPS origin"
#endif

namespace marlowen {

std::string_view account_origin() { return MARLOWEN_ACCOUNT_BASE; }

bool may_open_from_page(std::string_view url, std::string_view base) {
    if (url.starts_with(kMakerSitePrefix)) return true;
    // The origin itself must be followed by its "/": "https://host.example.evil" is another host.
    return url.size() > base.size() && url.starts_with(base) && url[base.size()] == '/';
}

}  // namespace marlowen
