#include "account/http_rules.hpp"

#include <algorithm>

namespace marlowen {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Where the authority of a reference begins: after "scheme://" or a leading "//"; npos for a
// reference that has none.
std::size_t authority_start(std::string_view reference) {
    if (reference.starts_with("//")) return 2;
    if (reference.empty() || !is_letter(reference.front())) return std::string_view::npos;
    std::size_t end = 1;
    while (end < reference.size() &&
           (is_letter(reference[end]) || is_digit(reference[end]) || reference[end] == '+' ||
            reference[end] == '-' || reference[end] == '.')) {
        ++end;
    }
    if (reference.substr(end).starts_with("://")) return end + 3;
    return std::string_view::npos;
}

// Characters that no address sent by a sound service holds unencoded, and that parsers read in
// different ways (some take a backslash for a slash; some stop at a space, others do not).
bool has_stray_characters(std::string_view reference) {
    return std::ranges::any_of(reference, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f || c == '\\';
    });
}

}  // namespace

bool has_plain_authority(std::string_view reference) {
    const std::size_t start = authority_start(reference);
    if (start == std::string_view::npos) return true;
    // Up to the path, whatever comes before it: a "?", "#" or "@" left in here is refused below
    // rather than taken as the end of the host, which is where parsers part ways.
    std::string_view authority = reference.substr(start);
    authority = authority.substr(0, std::min(authority.find('/'), authority.size()));
    std::size_t host_end = 0;
    if (authority.starts_with('[')) {
        host_end = authority.find(']');
        if (host_end == std::string_view::npos || host_end == 1) return false;
        const std::string_view inside = authority.substr(1, host_end - 1);
        if (!std::ranges::all_of(inside,
                                 [](char c) { return is_hex(c) || c == ':' || c == '.'; })) {
            return false;
        }
        ++host_end;
    } else {
        while (host_end < authority.size() &&
               (is_letter(authority[host_end]) || is_digit(authority[host_end]) ||
                authority[host_end] == '-' || authority[host_end] == '.')) {
            ++host_end;
        }
        if (host_end == 0) return false;
    }
    const std::string_view rest = authority.substr(host_end);
    if (rest.empty()) return true;
    // A port of digits that fits in 16 bits: libraries that wrap a larger one around would
    // connect to a port that the text does not show.
    const std::string_view port = rest.substr(1);
    if (rest.front() != ':' || port.empty() || port.size() > 5 ||
        !std::ranges::all_of(port, is_digit)) {
        return false;
    }
    return std::stoi(std::string(port)) <= 65535;
}

bool is_http_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string resolve_redirect(std::string_view current, std::string_view location) {
    const std::size_t scheme_end = location.find("://");
    if (scheme_end != std::string_view::npos && location.find_first_of("/?#") > scheme_end) {
        return std::string(location);
    }
    const std::size_t authority = current.find("://");
    const std::size_t authority_begin = authority == std::string_view::npos ? 0 : authority + 3;
    if (location.starts_with("//")) {
        return std::string(current.substr(0, authority_begin - 2)) + std::string(location);
    }
    const std::size_t path_start = std::min(current.find('/', authority_begin), current.size());
    const std::string origin(current.substr(0, path_start));
    if (location.starts_with('/')) return origin + std::string(location);
    std::string_view path = current.substr(path_start);
    path = path.substr(0, std::min(path.find_first_of("?#"), path.size()));
    if (location.starts_with('?')) return origin + std::string(path) + std::string(location);
    const std::size_t last_slash = path.rfind('/');
    const std::string_view directory = last_slash == std::string_view::npos
                                           ? std::string_view("/")
                                           : path.substr(0, last_slash + 1);
    return origin + std::string(directory) + std::string(location);
}

std::expected<HttpHop, std::string> follow_redirect(const HttpHop& hop, long status,
                                                    std::string_view location,
                                                    const UrlCracker& crack) {
    std::string next_url = resolve_redirect(hop.url, location);
    // Refused outright rather than read: the library might connect somewhere else than the
    // reading of any rule written here.
    if (has_stray_characters(location) || !has_plain_authority(location) ||
        !has_plain_authority(next_url)) {
        return std::unexpected(
            std::string("refused a redirect to an address whose host is not plainly written"));
    }
    // A redirect must not take the request, let alone the token, off HTTPS.
    const auto next_target = crack(next_url);
    if (!next_target || next_target->scheme != "https") {
        return std::unexpected(std::string("redirected to an address that is not HTTPS"));
    }
    HttpHop next{std::move(next_url), hop.method, hop.body};
    if (status == 303 || ((status == 301 || status == 302) && hop.method == "POST")) {
        next.method = "GET";
        next.body.reset();
    }
    if (next.body && crack(hop.url) != next_target) {
        return std::unexpected(
            std::string("refused a redirect that would send the request body to another origin"));
    }
    return next;
}

std::expected<HttpResponse, std::string> send_following_redirects(const HttpRequest& request,
                                                                  const UrlCracker& crack,
                                                                  const HttpHopSender& send_hop) {
    if (request.method != "GET" && request.method != "PUT" && request.method != "POST") {
        return std::unexpected("unsupported method " + request.method);
    }
    // A line break in the token would start a header of the service's choosing.
    if (request.bearer_token && request.bearer_token->find_first_of("\r\n") != std::string::npos) {
        return std::unexpected(std::string("the token cannot be sent in a header"));
    }
    // The bearer token must never travel in the clear.
    const auto home = crack(request.url);
    if (!home || home->scheme != "https") {
        return std::unexpected(std::string("only HTTPS addresses are allowed"));
    }
    HttpHop hop{request.url, request.method, request.json_body};
    for (int redirects = 0;; ++redirects) {
        const auto target = crack(hop.url);
        if (!target || target->scheme != "https") {
            return std::unexpected(std::string("redirected to an address that is not HTTPS"));
        }
        // The token goes only where the connection itself goes to the request's own origin.
        const bool authorised = request.bearer_token.has_value() && *target == *home;
        auto answer = send_hop(hop, authorised);
        if (!answer) return std::unexpected(std::move(answer.error()));
        if (!is_http_redirect(answer->response.status) || !answer->location) {
            return std::move(answer->response);
        }
        if (redirects == kMaxHttpRedirects) {
            return std::unexpected("more than " + std::to_string(kMaxHttpRedirects) + " redirects");
        }
        auto next = follow_redirect(hop, answer->response.status, *answer->location, crack);
        if (!next) return std::unexpected(std::move(next.error()));
        hop = std::move(*next);
    }
}

}  // namespace marlowen
