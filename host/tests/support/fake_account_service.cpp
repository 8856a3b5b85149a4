#include "support/fake_account_service.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace marlowen::testing {
namespace {

// Setup failures throw, so a test cannot go on with a half-built service.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("fake account service: ") + what);
}

void add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Subject and issuer are both the certificate itself, since it signs itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr && X509_add_ext(cert, extension, -1) == 1, "extension");
    X509_EXTENSION_free(extension);
}

// A self-signed certificate for 127.0.0.1, valid for a day around now.
X509* make_certificate(EVP_PKEY* key) {
    X509* cert = X509_new();
    check(cert != nullptr, "certificate");
    // The version field is zero-based, so 2 marks an X.509 v3 certificate, which the extensions
    // below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from one hour before now to 24 hours after.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("fake account service"), -1,
                               -1, 0);
    X509_set_issuer_name(cert, name);
    add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    add_extension(cert, NID_subject_key_identifier, "hash");
    add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1");
    check(X509_sign(cert, key, EVP_sha256()) > 0, "signature");
    return cert;
}

std::string reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        default:
            // Other statuses get a generic phrase; the status number is still written as given.
            return "Status";
    }
}

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string ServiceRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Names are compared exactly with the stored lower-case names, so callers pass lower case.
        // The first match wins, and an absent header gives an empty string.
        if (key == name) return value;
    }
    return {};
}

FakeAccountService::FakeAccountService(Handler handler) : m_handler(std::move(handler)) {
    // A client that hangs up before the answer is written must not end the test run.
    ::signal(SIGPIPE, SIG_IGN);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "key");
    X509* cert = make_certificate(key);
    // The PEM goes into the service's temporary folder, where certificate_file() and
    // certificate_pem() find it.
    FILE* pem = std::fopen(certificate_file().c_str(), "w");
    check(pem != nullptr && PEM_write_X509(pem, cert) == 1, "PEM file");
    std::fclose(pem);

    SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
    check(tls != nullptr && SSL_CTX_use_certificate(tls, cert) == 1 &&
              SSL_CTX_use_PrivateKey(tls, key) == 1,
          "TLS context");
    // SSL_CTX_use_certificate and SSL_CTX_use_PrivateKey keep their own references, so the local
    // ones can be released here.
    X509_free(cert);
    EVP_PKEY_free(key);
    m_tls = tls;

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves port 0, so bind takes any free port, and getsockname then reads
    // back the port that was chosen.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    check(m_listener >= 0 &&
              ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(m_listener, 16) == 0 &&
              ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0,
          "listener");
    m_port = ntohs(address.sin_port);
    // Started last, once m_tls and m_listener are set, because serve() uses both.
    m_thread = std::thread([this] { serve(); });
}

FakeAccountService::~FakeAccountService() {
    // serve() polls for at most 20 ms at a time and rechecks this flag, so join returns once any
    // connection in progress ends. The listener and the TLS context are released only after the
    // thread that uses them has stopped.
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
}

std::string FakeAccountService::base() const {
    return "https://127.0.0.1:" + std::to_string(m_port);
}

std::vector<ServiceRequest> FakeAccountService::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string FakeAccountService::certificate_pem() const {
    std::ifstream in(certificate_file());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FakeAccountService::serve() {
    // Connection numbers count accepted connections from 1, in the order they are served.
    for (int number = 1; !m_stopping;) {
        pollfd waiting{m_listener, POLLIN, 0};
        // Times out every 20 ms to recheck m_stopping; errors and timeouts simply loop.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Served inline, so a second client waits in the listen backlog until the current
        // connection closes.
        serve_connection(fd, number++);
        ::close(fd);
    }
}

void FakeAccountService::serve_connection(int fd, int number) {
    // A 5-second receive timeout makes SSL_read fail on an idle kept-alive connection, which ends
    // that connection.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_tls));
    SSL_set_fd(ssl, fd);
    // A failed handshake, such as from a client that does not trust the certificate, drops the
    // connection without recording any request.
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    // Requests one after another, as long as the client keeps the connection open: the head,
    // then as many body bytes as Content-Length says.
    std::string data;
    char buffer[4096];
    for (bool open = true; open && !m_stopping;) {
        // Bytes read past one request stay in data and start the next request, so pipelined
        // requests are parsed in turn.
        std::size_t head_end = std::string::npos;
        ServiceRequest request;
        request.connection = number;
        std::size_t body_length = 0;
        while (true) {
            if (head_end == std::string::npos) {
                head_end = data.find("\r\n\r\n");
                if (head_end != std::string::npos) {
                    std::string_view head(data.data(), head_end);
                    std::size_t line_end = head.find("\r\n");
                    const std::string_view first = head.substr(0, line_end);
                    const std::size_t space = first.find(' ');
                    request.method = std::string(first.substr(0, space));
                    // For "POST /token HTTP/1.1", the first space is at 4 and the last at 11, so
                    // the target is the 6 characters from index 5: "/token".
                    request.target =
                        std::string(first.substr(space + 1, first.rfind(' ') - space - 1));
                    // Each later line is a header. Lines without a colon are skipped, and the
                    // value loses its leading spaces, so "Content-Length: 12" gives
                    // ("content-length", "12").
                    while (line_end != std::string_view::npos) {
                        head.remove_prefix(line_end + 2);
                        line_end = head.find("\r\n");
                        const std::string_view line = head.substr(0, line_end);
                        const std::size_t colon = line.find(':');
                        if (colon == std::string_view::npos) continue;
                        std::string value(line.substr(colon + 1));
                        value.erase(0, value.find_first_not_of(' '));
                        request.headers.emplace_back(lower(std::string(line.substr(0, colon))),
                                                     value);
                    }
                    const std::string length = request.header("content-length");
                    // Without Content-Length the body is empty.
                    body_length = length.empty() ? 0 : std::stoul(length);
                }
            }
            // Waits for the whole body. With the head ending at 100 and a 12-byte body, 116 bytes
            // must be buffered.
            if (head_end != std::string::npos && data.size() >= head_end + 4 + body_length) break;
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            // A closed connection, an error or the receive timeout ends the connection and drops
            // any partial request.
            if (got <= 0) {
                open = false;
                break;
            }
            data.append(buffer, static_cast<std::size_t>(got));
        }
        if (!open) break;
        request.body = data.substr(head_end + 4, body_length);
        // Only this request's bytes are removed; any bytes that follow are kept for the next
        // round.
        data.erase(0, head_end + 4 + body_length);
        {
            std::lock_guard lock(m_mutex);
            // Recorded before answering, so requests() shows the request even in silent mode.
            m_requests.push_back(request);
        }
        // In silent mode the connection is held open and unanswered until the service stops, so
        // the client sees a request that never returns.
        if (m_silent) {
            while (!m_stopping) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;
        }
        const ServiceAnswer answer = m_handler(request);
        // Content-Type and Content-Length are always written first, and the handler's headers
        // follow them.
        std::string bytes = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                            reason_phrase(answer.status) +
                            "\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(answer.body.size()) + "\r\n";
        for (const auto& [name, value] : answer.headers) bytes += name + ": " + value + "\r\n";
        bytes += "\r\n" + answer.body;
        // A failed write ends the connection.
        if (SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) <= 0) break;
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

}  // namespace marlowen::testing
