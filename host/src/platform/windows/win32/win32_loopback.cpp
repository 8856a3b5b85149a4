#include "platform/windows/win32/win32_loopback.hpp"

#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/windows/win32/win32_error.hpp"

namespace marlowen {
namespace {

constexpr int kBacklog = 128;

std::string socket_error_text() { return win32_error_text(static_cast<DWORD>(WSAGetLastError())); }

// Winsock is started once for the life of the process and never stopped: other threads may
// still hold sockets when the program ends.
std::expected<void, std::string> start_winsock() {
    static std::once_flag once;
    static int started = -1;
    std::call_once(once, [] {
        WSADATA data{};
        started = WSAStartup(MAKEWORD(2, 2), &data);
    });
    if (started != 0) return std::unexpected(win32_error_text(static_cast<DWORD>(started)));
    return {};
}

bool set_non_blocking(SOCKET socket, bool on) {
    u_long mode = on ? 1 : 0;
    return ::ioctlsocket(socket, static_cast<long>(FIONBIO), &mode) == 0;
}

class Socket {
  public:
    explicit Socket(SOCKET socket) : m_socket(socket) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    }
    SOCKET get() const { return m_socket; }

  private:
    SOCKET m_socket;
};

class Win32Connection final : public CallbackConnection {
  public:
    explicit Win32Connection(SOCKET socket) : m_socket(socket) {}

    std::optional<std::size_t> read(std::span<char> buffer,
                                    std::chrono::milliseconds wait) override {
        if (buffer.empty()) return 0;
        // A wait before each read rather than SO_RCVTIMEO: after a time-out of that option the
        // socket must not be used any more, and the answer is still written.
        WSAPOLLFD wanted{m_socket.get(), POLLRDNORM, 0};
        const auto timeout = static_cast<INT>(std::min<std::chrono::milliseconds::rep>(
            std::max<std::chrono::milliseconds::rep>(wait.count(), 0), INT_MAX));
        const int ready = ::WSAPoll(&wanted, 1, timeout);
        if (ready == 0) return 0;
        if (ready < 0) return std::nullopt;
        const int room = static_cast<int>(std::min<std::size_t>(buffer.size(), INT_MAX));
        const int got = ::recv(m_socket.get(), buffer.data(), room, 0);
        if (got == SOCKET_ERROR) {
            return ::WSAGetLastError() == WSAEWOULDBLOCK ? std::optional<std::size_t>(0)
                                                         : std::nullopt;
        }
        if (got == 0) return std::nullopt;
        return static_cast<std::size_t>(got);
    }

    bool write_all(std::string_view bytes) override {
        while (!bytes.empty()) {
            const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
            const int sent = ::send(m_socket.get(), bytes.data(), size, 0);
            if (sent == SOCKET_ERROR) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

  private:
    Socket m_socket;
};

class Win32Listener final : public CallbackListener {
  public:
    explicit Win32Listener(SOCKET socket) : m_socket(socket) {}

    void set_port(std::uint16_t port) { m_port = port; }

    std::uint16_t port() const override { return m_port; }

    std::expected<void, std::string> make_non_blocking() override {
        if (!set_non_blocking(m_socket.get(), true)) return std::unexpected(socket_error_text());
        return {};
    }

    std::unique_ptr<CallbackConnection> accept() override {
        const SOCKET accepted = ::accept(m_socket.get(), nullptr, nullptr);
        if (accepted == INVALID_SOCKET) return nullptr;
        // It inherits the listener's non-blocking mode and keeps it, so that no read waits
        // longer than the wait it is given and no write waits for a peer that reads nothing; the
        // answer is a few hundred bytes, which the socket's buffer takes whole.
        return std::make_unique<Win32Connection>(accepted);
    }

  private:
    Socket m_socket;
    std::uint16_t m_port = 0;
};

}  // namespace

std::expected<std::unique_ptr<CallbackListener>, std::string> Win32Loopback::listen() {
    if (auto started = start_winsock(); !started) return std::unexpected(started.error());
    // Not inherited: a program the user starts later must not keep the port open.
    const SOCKET socket =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) return std::unexpected(socket_error_text());
    // Owns the socket from here on, so every failure below closes it.
    auto listener = std::make_unique<Win32Listener>(socket);
    // Without this, another program could bind the same address and port and take the callback
    // with its one-time code.
    const BOOL exclusive = TRUE;
    if (::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                     reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0) {
        return std::unexpected(socket_error_text());
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, kBacklog) != 0) {
        return std::unexpected(socket_error_text());
    }
    int length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return std::unexpected(socket_error_text());
    }
    listener->set_port(ntohs(address.sin_port));
    return listener;
}

}  // namespace marlowen
