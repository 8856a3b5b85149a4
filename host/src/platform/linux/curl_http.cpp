/*
 * Sends HTTPS requests with libcurl, one easy handle per call of send, all handles of a client
 * joined to one share object. The constructor initialises libcurl once per process and sets up the
 * share with lock callbacks that pick a mutex of the client by data kind. Send configures the
 * handle, collects the body in a Transfer and lets the stop token abort the transfer through the
 * progress callback. Failures come back as text; any HTTP status, error statuses included, is a
 * response.
 */
#include "platform/linux/curl_http.hpp"

#include <curl/curl.h>

#include <string>

#include "app/identity.hpp"

namespace marlowen {
namespace {

void initialise_curl_once() {
    static std::once_flag once;
    // curl_global_init must not run concurrently; call_once holds even when clients are built on
    // several threads at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    std::stop_token stop;
};

// libcurl may call this several times per response; returning less than size*count would abort the
// transfer.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->body.append(data, size * count);
    return size * count;
}

// A non-zero answer aborts the transfer: the program is ending.
int watch_stop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

class Easy {
  public:
    // curl_easy_init may give null, which send checks through get().
    Easy() : m_handle(curl_easy_init()) {}
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;
    // The header list lives as long as the handle, because CURLOPT_HTTPHEADER keeps the pointer
    // rather than a copy.
    ~Easy() {
        if (m_headers != nullptr) curl_slist_free_all(m_headers);
        if (m_handle != nullptr) curl_easy_cleanup(m_handle);
    }
    CURL* get() const { return m_handle; }
    bool add_header(const std::string& line) {
        curl_slist* grown = curl_slist_append(m_headers, line.c_str());
        // On failure the old list is kept, so nothing is lost or leaked.
        if (grown == nullptr) return false;
        m_headers = grown;
        return true;
    }
    curl_slist* headers() const { return m_headers; }

  private:
    CURL* m_handle;
    curl_slist* m_headers = nullptr;
};

long milliseconds(std::chrono::milliseconds duration) {
    return static_cast<long>(duration.count());
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlOptions options) : m_options(std::move(options)) {
    initialise_curl_once();
    CURLSH* share = curl_share_init();
    // Without a share, requests still work, only without sharing.
    if (share != nullptr) {
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &CurlHttpClient::lock_shared);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &CurlHttpClient::unlock_shared);
        // The callbacks find the client through this pointer, so the client must outlive every
        // handle joined to the share.
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    m_share = share;
}

CurlHttpClient::~CurlHttpClient() {
    if (m_share != nullptr) curl_share_cleanup(static_cast<CURLSH*>(m_share));
}

// One mutex for each kind of shared data, so that holding one kind never blocks another.
static_assert(CURL_LOCK_DATA_LAST <= 8);

void CurlHttpClient::lock_shared(void*, int data, int, void* self) {
    auto& locks = static_cast<CurlHttpClient*>(self)->m_share_locks;
    // at() throws for a kind past the array; the static_assert keeps every kind libcurl defines
    // inside it.
    locks.at(static_cast<std::size_t>(data)).lock();
}

void CurlHttpClient::unlock_shared(void*, int data, void* self) {
    auto& locks = static_cast<CurlHttpClient*>(self)->m_share_locks;
    locks.at(static_cast<std::size_t>(data)).unlock();
}

std::expected<HttpResponse, std::string> CurlHttpClient::send(const HttpRequest& request,
                                                              std::stop_token stop) {
    // The bearer token must never travel in the clear.
    if (!request.url.starts_with("https://")) {
        return std::unexpected(std::string("only HTTPS addresses are allowed"));
    }
    Easy easy;
    CURL* curl = easy.get();
    if (curl == nullptr) return std::unexpected(std::string("unable to start a request"));
    // The token is copied in so that watch_stop can see it.
    Transfer transfer{{}, stop};
    // libcurl writes its detailed message here; it must outlive curl_easy_perform.
    char error[CURL_ERROR_SIZE] = {};
    const std::string user_agent = std::string(kProductName) + "/" + std::string(kVersion);

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are held to HTTPS as well, so none can lead to plain HTTP.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_options.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, m_options.ca_file->c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(m_options.connect_timeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(m_options.total_timeout));
    // Time-outs by signal would disturb the program's other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    if (m_share != nullptr) curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(m_share));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &watch_stop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without this libcurl never calls watch_stop, and a stop would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    bool headers_made = easy.add_header("Accept: application/json");
    if (request.bearer_token) {
        headers_made =
            headers_made && easy.add_header("Authorization: Bearer " + *request.bearer_token);
    }
    if (request.json_body) {
        headers_made = headers_made && easy.add_header("Content-Type: application/json");
    }
    // The Easy destructor frees whatever part of the list was made.
    if (!headers_made) return std::unexpected(std::string("unable to start a request"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, easy.headers());

    // POSTFIELDS does not copy the body, so this local must live until curl_easy_perform returns.
    const std::string body = request.json_body.value_or(std::string());
    // PUT is sent as a POST with its verb replaced, so its body goes the same way; GET needs
    // nothing, and any other method is refused.
    if (request.method == "POST" || request.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        if (request.method == "PUT") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    } else if (request.method != "GET") {
        return std::unexpected("unsupported method " + request.method);
    }

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        // The error buffer's detail is preferred to libcurl's generic text for the code.
        return std::unexpected(std::string(error[0] != '\0' ? error : curl_easy_strerror(result)));
    }
    long status = 0;
    // Stays 0 when no response code was received.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{status, std::move(transfer.body)};
}

}  // namespace marlowen
