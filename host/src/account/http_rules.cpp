#include "account/http_rules.hpp"

#include <algorithm>
#include <cctype>

namespace marlowen {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<std::string> url_origin(std::string_view url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    const std::string scheme = lower(url.substr(0, separator));
    std::string_view authority = url.substr(separator + 3);
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    // Credentials before the host are no part of the origin.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // A colon inside the brackets of an IPv6 address does not start the port.
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    if (!std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    std::string origin = scheme + "://" + lower(host) + ":";
    if (!port.empty()) {
        origin += port;
    } else if (scheme == "https") {
        origin += "443";
    } else if (scheme == "http") {
        origin += "80";
    }
    return origin;
}

bool is_http_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::expected<HttpHop, std::string> follow_redirect(const HttpHop& hop, long status,
                                                    std::string next_url) {
    // A redirect must not take the request, let alone the token, off HTTPS.
    const auto next_origin = url_origin(next_url);
    if (!next_origin || !next_origin->starts_with("https://")) {
        return std::unexpected(std::string("redirected to an address that is not HTTPS"));
    }
    HttpHop next{std::move(next_url), hop.method, hop.body};
    if (status == 303 || ((status == 301 || status == 302) && hop.method == "POST")) {
        next.method = "GET";
        next.body.reset();
    }
    if (next.body && url_origin(hop.url) != next_origin) {
        return std::unexpected(
            std::string("refused a redirect that would send the request body to another origin"));
    }
    return next;
}

}  // namespace marlowen
