#pragma once

// What every HTTP client of the account work holds to, whichever system library it drives.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

// The service's largest answer is a settings record of a few kilobytes. A longer one is refused
// whole rather than cut short, so that nothing reads a truncated answer as if it were complete.
inline constexpr std::size_t kMaxHttpAnswerBytes = 1024 * 1024;
inline constexpr std::string_view kHttpAnswerTooLarge = "the answer is larger than 1 MiB";

inline constexpr int kMaxHttpRedirects = 10;

// "https://host:port": the scheme and host in lower case, the port always written (443 when the
// address has none). Nothing for an address without "scheme://" and a host.
std::optional<std::string> url_origin(std::string_view url);

bool is_http_redirect(long status);

// What a request has in progress, which a redirect may change.
struct HttpHop {
    std::string url;
    std::string method;
    std::optional<std::string> body{};

    bool operator==(const HttpHop&) const = default;
};

// Where a redirect answer with this status leads `hop`, to `next_url` (already resolved against
// the hop's address). 303, and 301 or 302 after a POST, become a GET without a body; otherwise
// the method and body go on. A body never goes to another origin than the one it was sent to:
// such a redirect fails, as does one off HTTPS.
std::expected<HttpHop, std::string> follow_redirect(const HttpHop& hop, long status,
                                                    std::string next_url);

}  // namespace marlowen
