#pragma once

// What every HTTP client of the account work holds to, whichever system library it drives.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/services.hpp"

namespace marlowen {

// The service's largest answer is a settings record of a few kilobytes. A longer one is refused
// whole rather than cut short, so that nothing reads a truncated answer as if it were complete.
inline constexpr std::size_t kMaxHttpAnswerBytes = 1024 * 1024;
inline constexpr std::string_view kHttpAnswerTooLarge = "the answer is larger than 1 MiB";

inline constexpr int kMaxHttpRedirects = 10;

// Where an HTTP library connects for an address, as that library itself reads the address: the
// scheme and host in lower case, and the port (the scheme's own when the address names none).
struct UrlTarget {
    std::string scheme;
    std::string host;
    std::uint16_t port = 0;

    bool operator==(const UrlTarget&) const = default;
};

// Each client supplies its library's own reading of an address: nothing when the library would
// not take it. Two readings of one text by two parsers can disagree (a "#" or "@" in an odd
// place), so what decides where the token goes is the reading the connection is made from.
using UrlCracker = std::function<std::optional<UrlTarget>(const std::string& url)>;

// True when the authority of an absolute address ("scheme://authority") is a plain host (a name,
// an IPv4 address or a bracketed IPv6 address) with an optional port of digits: no user
// information, no query or fragment before the path, nothing on which parsers are known to
// disagree. Texts without "scheme://" or "//" have no authority of their own and pass.
bool has_plain_authority(std::string_view reference);

bool is_http_redirect(long status);

// Where a redirect leads: the Location header's reference resolved against the current address.
std::string resolve_redirect(std::string_view current, std::string_view location);

// What a request has in progress, which a redirect may change.
struct HttpHop {
    std::string url;
    std::string method;
    std::optional<std::string> body{};

    bool operator==(const HttpHop&) const = default;
};

// Where a redirect answer with this status and Location header leads `hop`. 303, and 301 or 302
// after a POST, become a GET without a body; otherwise the method and body go on. Refused: an
// address whose authority is not plain, one that `crack` does not read as HTTPS, and one that
// would take a body to another scheme, host or port than the one it was sent to.
std::expected<HttpHop, std::string> follow_redirect(const HttpHop& hop, long status,
                                                    std::string_view location,
                                                    const UrlCracker& crack);

// The answer to one request, without following a redirect: the Location header as sent, when the
// answer is a redirect that has one.
struct HttpHopAnswer {
    HttpResponse response;
    std::optional<std::string> location{};
};

// Sends one hop; the bearer token goes with it only when `authorised`.
using HttpHopSender =
    std::function<std::expected<HttpHopAnswer, std::string>(const HttpHop& hop, bool authorised)>;

// A whole request with its redirects: HTTPS only, up to 10 redirects, each hop read by `crack`
// exactly as the library will connect, the token sent only to a hop whose reading equals that of
// the request's own address, and a body never taken to another.
std::expected<HttpResponse, std::string> send_following_redirects(const HttpRequest& request,
                                                                  const UrlCracker& crack,
                                                                  const HttpHopSender& send_hop);

}  // namespace marlowen
