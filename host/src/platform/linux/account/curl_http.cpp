/*
 * Sends HTTPS requests over libcurl. `send` fixes one deadline and lets `send_following_redirects`
 * drive the hops, each of which `once` performs on a fresh easy handle. Every handle uses the
 * client's share handle, whose lock callbacks take one mutex for each kind of shared data.
 * `crack_with_curl` reads an address with libcurl's own parser, so the origin checked for the
 * token is the one the transfer connects to.
 */
#include "platform/linux/account/curl_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "account/http_rules.hpp"
#include "app/identity.hpp"

namespace marlowen {
namespace {

// curl_global_init is not thread-safe, so call_once makes the first client's construction the only
// caller.
void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state both callbacks of one transfer see: the body gathered so far, the stop token to watch,
// and whether the size limit was hit.
struct Transfer {
    std::string body;
    std::stop_token stop;
    bool too_large = false;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Comparing against the room left, and not the sum, cannot overflow, since the body never
    // exceeds the limit.
    if (bytes > kMaxHttpAnswerBytes - transfer.body.size()) {
        // Any other count than the one given aborts the transfer.
        transfer.too_large = true;
        return 0;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// A non-zero answer aborts the transfer: the program is ending.
int watch_stop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

// Owns one easy handle and its header list, and frees both at the end of the request whatever path
// returns.
class Easy {
  public:
    Easy() : m_handle(curl_easy_init()) {}
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;
    ~Easy() {
        if (m_headers != nullptr) curl_slist_free_all(m_headers);
        if (m_handle != nullptr) curl_easy_cleanup(m_handle);
    }
    CURL* get() const { return m_handle; }
    // On failure m_headers keeps the list it had, so the destructor still frees it.
    bool add_header(const std::string& line) {
        curl_slist* grown = curl_slist_append(m_headers, line.c_str());
        if (grown == nullptr) return false;
        m_headers = grown;
        return true;
    }
    curl_slist* headers() const { return m_headers; }

  private:
    CURL* m_handle;
    curl_slist* m_headers = nullptr;
};

// libcurl's millisecond options take a long.
long milliseconds(std::chrono::milliseconds duration) {
    return static_cast<long>(duration.count());
}

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// libcurl's own reading of an address, the one a transfer given this handle connects by.
UrlHandle parse_url(const std::string& url) {
    // A null handle is returned both when no handle can be made and when the address does not
    // parse.
    UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return nullptr;
    }
    return parsed;
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlOptions options) : m_options(std::move(options)) {
    initialise_curl_once();
    CURLSH* share = curl_share_init();
    if (share != nullptr) {
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &CurlHttpClient::lock_shared);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &CurlHttpClient::unlock_shared);
        // The share handle calls back with this client, so it must be cleaned up before the
        // client's mutexes go, as the destructor does.
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        // Only what libcurl allows to be shared between threads at once: its connection cache
        // is not, and a sign-out may run while a synchronisation is on the network.
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // Null when curl_share_init failed; requests then run without sharing.
    m_share = share;
}

CurlHttpClient::~CurlHttpClient() {
    if (m_share != nullptr) curl_share_cleanup(static_cast<CURLSH*>(m_share));
}

// One mutex for each kind of shared data, so that holding one kind never blocks another.
static_assert(CURL_LOCK_DATA_LAST <= 8);

void CurlHttpClient::lock_shared(void*, int data, int, void* self) {
    auto& locks = static_cast<CurlHttpClient*>(self)->m_share_locks;
    // `data` is the kind of data libcurl locks, so each kind has its own slot in m_share_locks.
    locks.at(static_cast<std::size_t>(data)).lock();
}

void CurlHttpClient::unlock_shared(void*, int data, void* self) {
    auto& locks = static_cast<CurlHttpClient*>(self)->m_share_locks;
    locks.at(static_cast<std::size_t>(data)).unlock();
}

std::optional<UrlTarget> crack_with_curl(const std::string& url) {
    const auto parsed = parse_url(url);
    if (!parsed) return std::nullopt;
    const auto part = [&parsed](CURLUPart which, unsigned int flags) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), which, &text, flags) != CURLUE_OK || text == nullptr) {
            return std::nullopt;
        }
        std::string copy(text);
        curl_free(text);
        return copy;
    };
    const auto scheme = part(CURLUPART_SCHEME, 0);
    const auto host = part(CURLUPART_HOST, 0);
    const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // At most five digits keeps stoi from overflowing; "70000" passes this test but is refused
    // below.
    if (!scheme || !host || host->empty() || !port || port->empty() || port->size() > 5 ||
        !std::ranges::all_of(*port, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int number = std::stoi(*port);
    if (number > 65535) return std::nullopt;
    // Scheme and host are lowercased so that origin comparisons ignore case.
    return UrlTarget{lower(*scheme), lower(*host), static_cast<std::uint16_t>(number)};
}

std::expected<HttpResponse, std::string> CurlHttpClient::send(const HttpRequest& request,
                                                              std::stop_token stop) {
    // One deadline for all hops: redirects share the total time and do not each get it afresh.
    const auto deadline = std::chrono::steady_clock::now() + m_options.total_timeout;
    return send_following_redirects(
        request, &crack_with_curl,
        [&](const HttpHop& hop, bool authorised) -> std::expected<HttpHopAnswer, std::string> {
            // Whether a hop is authorised is decided by send_following_redirects; an unauthorised
            // hop goes without the token.
            return once(hop, authorised ? request.bearer_token : std::nullopt, deadline, stop);
        });
}

std::expected<HttpHopAnswer, std::string> CurlHttpClient::once(
    const HttpHop& hop, const std::optional<std::string>& bearer_token,
    std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
    // Each hop gets only what is left of the total; a hop that starts after the deadline fails
    // before any connection.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds(0)) {
        return std::unexpected(std::string("the request timed out"));
    }
    Easy easy;
    CURL* curl = easy.get();
    if (curl == nullptr) return std::unexpected(std::string("unable to start a request"));
    Transfer transfer{{}, std::move(stop)};
    // libcurl writes its detailed message here when a transfer fails; it stays empty otherwise.
    char error[CURL_ERROR_SIZE] = {};
    const std::string user_agent = std::string(kProductName) + "/" + std::string(kVersion);

    // The address as crack_with_curl() read it, so that the connection goes where the decision
    // about the token was made.
    const auto address = parse_url(hop.url);
    if (!address) return std::unexpected(std::string("the address could not be read"));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CURLU, address.get());
    // Refuses any other scheme, including one a hop's address names.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed by send_following_redirects(), which keeps the token and the body
    // to their origin.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_options.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, m_options.ca_file->c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     milliseconds(std::min(m_options.connect_timeout, left)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(left));
    // Time-outs by signal would disturb the program's other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    // The share handle is used only when one was made in the constructor.
    if (m_share != nullptr) curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(m_share));
    // An answer that announces its length is refused before any of it is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxHttpAnswerBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &watch_stop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The progress callback, and with it the stop check, runs only when progress is switched on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // Once one header fails the && skips the rest, and the request is not sent.
    bool headers_made = easy.add_header("Accept: application/json");
    if (bearer_token) {
        headers_made = headers_made && easy.add_header("Authorization: Bearer " + *bearer_token);
    }
    if (hop.body) {
        headers_made = headers_made && easy.add_header("Content-Type: application/json");
    }
    if (!headers_made) return std::unexpected(std::string("unable to start a request"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, easy.headers());

    // CURLOPT_POSTFIELDS does not copy, so the body lives in this local until curl_easy_perform
    // returns.
    const std::string body = hop.body.value_or(std::string());
    // Other methods send no body, even when the hop has one.
    if (hop.method == "POST" || hop.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        // A PUT reuses the POST body setup with only the method name changed.
        if (hop.method == "PUT") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    }

    const CURLcode result = curl_easy_perform(curl);
    // Checked before the result: an abort from collect_body shows up as a write error, which
    // should read as too large.
    if (transfer.too_large || result == CURLE_FILESIZE_EXCEEDED) {
        return std::unexpected(std::string(kHttpAnswerTooLarge));
    }
    if (result != CURLE_OK) {
        return std::unexpected(std::string(error[0] != '\0' ? error : curl_easy_strerror(result)));
    }
    HttpHopAnswer answer;
    // The status is read only after a transfer that succeeded.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.response.status);
    answer.response.body = std::move(transfer.body);
    curl_header* location = nullptr;
    if (is_http_redirect(answer.response.status) &&
        curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK &&
        location != nullptr && location->value != nullptr) {
        answer.location = std::string(location->value);
    }
    return answer;
}

}  // namespace marlowen
