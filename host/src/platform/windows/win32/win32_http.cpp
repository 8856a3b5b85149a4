#include "platform/windows/win32/win32_http.hpp"

#include <windows.h>
// After windows.h: it relies on its types.
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "account/http_rules.hpp"
#include "app/identity.hpp"
#include "platform/windows/win32/win32_error.hpp"
#include "platform/windows/win32/win32_text.hpp"

namespace marlowen {
namespace {

constexpr std::string_view kTimedOut = "the request timed out";
constexpr std::string_view kStopped = "the request was stopped";

// The failures a request meets most, in the program's own words: not every system carries
// English texts for WinHTTP's codes.
std::string winhttp_error_text(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            return std::string(kTimedOut);
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "the server name could not be resolved";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "the connection to the server failed";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "the connection to the server was reset";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the server's certificate was refused";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "the server's answer could not be read";
        case ERROR_WINHTTP_OPERATION_CANCELLED:
            return "the request was cancelled";
        default:
            return win32_error_text(code, L"winhttp.dll");
    }
}

// Closes a session or connection handle on every path out of a function.
class InternetHandle {
  public:
    explicit InternetHandle(HINTERNET handle) : m_handle(handle) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() {
        if (m_handle != nullptr) WinHttpCloseHandle(m_handle);
    }
    HINTERNET get() const { return m_handle; }

  private:
    HINTERNET m_handle;
};

// The request handle, which a stop or the deadline closes from another thread: closing it is
// what makes WinHTTP give up a call that blocks in it. It is closed from outside only while a
// call is in progress; otherwise the next call is not made and the handle is closed here, so that
// no call is ever made with a handle that was closed (and whose value may name another
// request by then).
class Abortable {
  public:
    Abortable() = default;
    Abortable(const Abortable&) = delete;
    Abortable& operator=(const Abortable&) = delete;
    ~Abortable() { release(); }

    // Takes over a new request handle; false, with the handle closed, once aborted.
    bool attach(HINTERNET request) {
        const std::lock_guard lock(m_mutex);
        if (m_reason) {
            WinHttpCloseHandle(request);
            return false;
        }
        m_request = request;
        return true;
    }

    // Makes one call with the request handle; false, without calling, once aborted.
    template <typename Call>
    bool call(Call&& make_call) {
        HINTERNET request = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (m_reason || m_request == nullptr) return false;
            request = m_request;
            m_in_call = true;
        }
        const bool done = make_call(request);
        const std::lock_guard lock(m_mutex);
        m_in_call = false;
        return done && !m_reason;
    }

    // Closes the handle unless an abort already did.
    void release() {
        const std::lock_guard lock(m_mutex);
        if (m_request != nullptr) WinHttpCloseHandle(m_request);
        m_request = nullptr;
    }

    void abort(std::string_view reason) {
        const std::lock_guard lock(m_mutex);
        if (m_reason) return;
        m_reason = std::string(reason);
        if (m_in_call && m_request != nullptr) {
            WinHttpCloseHandle(m_request);
            m_request = nullptr;
        }
    }

    std::optional<std::string> reason() const {
        const std::lock_guard lock(m_mutex);
        return m_reason;
    }

  private:
    mutable std::mutex m_mutex;
    HINTERNET m_request = nullptr;
    bool m_in_call = false;
    std::optional<std::string> m_reason;
};

// One request, shared by the caller and the thread that runs it, so that either may go first.
struct Pending {
    Pending(std::shared_ptr<void> given_session, const WinHttpOptions& given_options,
            const HttpRequest& given_request)
        : session(std::move(given_session)), options(given_options), request(given_request) {}

    const std::shared_ptr<void> session;
    const WinHttpOptions options;
    const HttpRequest request;
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + options.total_timeout;
    Abortable abortable;
    std::mutex mutex;
    std::condition_variable_any finished;
    std::optional<std::expected<HttpResponse, std::string>> result;
};

struct Address {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_HTTP;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query
};

std::optional<Address> crack(const std::string& url) {
    const std::wstring wide = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 ask for pointers into the given text.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
        return std::nullopt;
    }
    Address address;
    address.scheme = parts.nScheme;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    if (parts.lpszUrlPath != nullptr) address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo != nullptr) {
        address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    }
    if (address.path.empty()) address.path = L"/";
    if (address.host.empty()) return std::nullopt;
    return address;
}

std::optional<std::wstring> query_header(HINTERNET request, DWORD which) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return value;
}

class Exchange {
  public:
    explicit Exchange(Pending& pending)
        : m_session(static_cast<HINTERNET>(pending.session.get())),
          m_options(pending.options),
          m_request(pending.request),
          m_abortable(pending.abortable),
          m_deadline(pending.deadline) {}

    std::expected<HttpResponse, std::string> run() {
        return send_following_redirects(
            m_request, &crack_with_winhttp,
            [this](const HttpHop& hop,
                   bool authorised) -> std::expected<HttpHopAnswer, std::string> {
                // The same reading that decided about the token, now to connect by.
                const auto address = crack(hop.url);
                if (!address) return std::unexpected(std::string("the address could not be read"));
                return once(*address, hop, authorised);
            });
    }

  private:
    std::unexpected<std::string> failure(DWORD code) const {
        if (auto reason = m_abortable.reason()) return std::unexpected(std::move(*reason));
        return std::unexpected(winhttp_error_text(code));
    }

    // What is left of the total time, for each blocking call: WinHTTP has no overall limit.
    int remaining_ms() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        return static_cast<int>(
            std::clamp<std::chrono::milliseconds::rep>(left.count(), 1, INT_MAX));
    }

    // Bounds the next blocking call by what is left of the total time.
    bool bound_waits() {
        const int left = remaining_ms();
        const int connect =
            std::min(left, static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                               m_options.connect_timeout.count(), INT_MAX)));
        return step([&](HINTERNET request) {
            return WinHttpSetTimeouts(request, connect, connect, left, left);
        });
    }

    std::wstring headers(bool authorised, bool has_body) const {
        std::wstring lines = L"Accept: application/json\r\n";
        if (authorised)
            lines += L"Authorization: Bearer " + widen(*m_request.bearer_token) + L"\r\n";
        if (has_body) lines += L"Content-Type: application/json\r\n";
        return lines;
    }

    // One WinHTTP call with the request handle; on failure, its error code is kept for
    // failure().
    template <typename Call>
    bool step(Call&& make_call) {
        return m_abortable.call([&](HINTERNET request) {
            if (make_call(request) != FALSE) return true;
            m_error = GetLastError();
            return false;
        });
    }

    std::unexpected<std::string> failure() const { return failure(m_error); }

    std::expected<HttpHopAnswer, std::string> once(const Address& address, const HttpHop& hop,
                                                   bool authorised) {
        const InternetHandle connection(
            WinHttpConnect(m_session, address.host.c_str(), address.port, 0));
        if (connection.get() == nullptr) return failure(GetLastError());
        const std::wstring verb = widen(hop.method);
        HINTERNET opened = WinHttpOpenRequest(connection.get(), verb.c_str(), address.path.c_str(),
                                              nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
        if (opened == nullptr) return failure(GetLastError());
        if (!m_abortable.attach(opened)) return failure(ERROR_WINHTTP_OPERATION_CANCELLED);
        // Closes the request handle before its connection, whichever way this ends.
        struct Release {
            Abortable& abortable;
            ~Release() { abortable.release(); }
        } release{m_abortable};

        const std::wstring lines = headers(authorised, hop.body.has_value());
        const std::string body = hop.body.value_or(std::string());
        const auto body_size = static_cast<DWORD>(body.size());
        // WinHttpSendRequest only reads the body; its parameter lacks const.
        void* body_data = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
        // Redirects are followed above, where the token can be kept to its origin.
        DWORD disabled = WINHTTP_DISABLE_REDIRECTS;
        DWORD status = 0;
        DWORD status_size = sizeof status;
        // One call per step: after a stop, not one more call is made.
        const bool answered =
            step([&](HINTERNET request) {
                return WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled,
                                        sizeof disabled);
            }) &&
            bound_waits() && step([&](HINTERNET request) {
                return WinHttpSendRequest(request, lines.c_str(), static_cast<DWORD>(lines.size()),
                                          body_data, body_size, body_size, 0);
            }) &&
            bound_waits() &&
            step([&](HINTERNET request) { return WinHttpReceiveResponse(request, nullptr); }) &&
            step([&](HINTERNET request) {
                return WinHttpQueryHeaders(
                    request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                    WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX);
            });
        if (!answered) return failure();

        HttpHopAnswer answer;
        answer.response.status = static_cast<long>(status);
        if (is_http_redirect(static_cast<long>(status))) {
            std::optional<std::wstring> location;
            if (!step([&](HINTERNET request) {
                    location = query_header(request, WINHTTP_QUERY_LOCATION);
                    return true;
                })) {
                return failure();
            }
            if (location) {
                answer.location = narrow(*location);
                return answer;
            }
        }
        std::array<char, 16 * 1024> buffer{};
        for (DWORD got = 1; got != 0;) {
            if (!bound_waits() || !step([&](HINTERNET request) {
                    return WinHttpReadData(request, buffer.data(),
                                           static_cast<DWORD>(buffer.size()), &got) != FALSE;
                })) {
                return failure();
            }
            // Refused whole rather than cut short, and without reading on.
            if (got > kMaxHttpAnswerBytes - answer.response.body.size()) {
                return std::unexpected(std::string(kHttpAnswerTooLarge));
            }
            answer.response.body.append(buffer.data(), got);
        }
        return answer;
    }

    HINTERNET m_session;
    const WinHttpOptions& m_options;
    const HttpRequest& m_request;
    Abortable& m_abortable;
    std::chrono::steady_clock::time_point m_deadline;
    DWORD m_error = 0;
};

}  // namespace

std::optional<UrlTarget> crack_with_winhttp(const std::string& url) {
    const auto address = crack(url);
    if (!address) return std::nullopt;
    std::string host = narrow(address->host);
    std::ranges::transform(host, host.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    std::string scheme;
    switch (address->scheme) {
        case INTERNET_SCHEME_HTTPS:
            scheme = "https";
            break;
        case INTERNET_SCHEME_HTTP:
            scheme = "http";
            break;
        default:
            // Neither: never a place for the token.
            scheme = "other";
            break;
    }
    return UrlTarget{std::move(scheme), std::move(host), address->port};
}

Win32HttpClient::Win32HttpClient(WinHttpOptions options) : m_options(options) {
    const std::wstring agent = widen(std::string(kProductName) + "/" + std::string(kVersion));
    // The system's proxy settings, found the way the browser finds them.
    HINTERNET session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) {
        session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    }
    if (session == nullptr) {
        m_session_error = winhttp_error_text(GetLastError());
        return;
    }
    // TLS 1.2 at least; 1.3 where the system has it.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }
    // Closed when the client and every request still running are done with it.
    m_session = std::shared_ptr<void>(
        session, [](void* handle) { WinHttpCloseHandle(static_cast<HINTERNET>(handle)); });
}

std::expected<HttpResponse, std::string> Win32HttpClient::send(const HttpRequest& request,
                                                               std::stop_token stop) {
    if (!m_session) return std::unexpected(m_session_error);
    if (stop.stop_requested()) return std::unexpected(std::string(kStopped));
    auto pending = std::make_shared<Pending>(m_session, m_options, request);
    // The calls block; they run on a thread of their own so that a stop or the deadline ends
    // the wait even where closing the request handle does not interrupt them at once.
    try {
        std::thread([pending] {
            auto result = Exchange(*pending).run();
            const std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::unexpected(std::string("unable to start a request"));
    }

    std::unique_lock lock(pending->mutex);
    if (pending->finished.wait_until(lock, stop, pending->deadline,
                                     [&pending] { return pending->result.has_value(); })) {
        return std::move(*pending->result);
    }
    lock.unlock();
    // Closing the request makes a blocked call give up; its answer is no longer awaited.
    pending->abortable.abort(stop.stop_requested() ? kStopped : kTimedOut);
    return std::unexpected(*pending->abortable.reason());
}

}  // namespace marlowen
