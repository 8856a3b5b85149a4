/*
 * Applies the rules of the program's private page origin: a content policy that allows only that
 * origin, and address tests that accept only its direct pages.
 */
#include "app/page_origin.hpp"

namespace marlowen {

std::string content_security_policy(std::string_view origin) {
    const std::string own(origin);
    return "default-src 'none'; script-src " + own + "; style-src " + own +
           " 'unsafe-inline'; img-src " + own + " data:; font-src " + own +
           "; connect-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; "
           "worker-src 'none'; base-uri 'none'; form-action 'none'";
}

bool on_origin(std::string_view uri, std::string_view origin) {
    return uri.size() > origin.size() && uri.starts_with(origin) && uri[origin.size()] == '/';
}

std::optional<std::string_view> requested_page(std::string_view uri, std::string_view origin) {
    if (!on_origin(uri, origin)) return std::nullopt;
    const std::string_view name = uri.substr(origin.size() + 1);
    if (name.empty() || name.find_first_of("/\\?#%") != std::string_view::npos) return std::nullopt;
    return name;
}

}  // namespace marlowen
