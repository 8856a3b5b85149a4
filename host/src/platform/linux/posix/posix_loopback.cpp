#include "platform/linux/posix/posix_loopback.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

#include "platform/linux/posix/posix_descriptor.hpp"

namespace marlowen {
namespace {

// How many connections may wait for accept before the kernel refuses more.
constexpr int kBacklog = 128;

std::string system_error_text() { return std::system_category().message(errno); }

bool set_non_blocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    // When the flag is already as wanted, F_SETFL is not called.
    return wanted == flags || ::fcntl(fd, F_SETFL, wanted) == 0;
}

class PosixConnection final : public CallbackConnection {
  public:
    explicit PosixConnection(int fd) : m_socket(fd) {}

    std::optional<std::size_t> read(std::span<char> buffer,
                                    std::chrono::milliseconds wait) override {
        // An empty buffer reads nothing and is not taken for a closed connection.
        if (buffer.empty()) return 0;
        pollfd wanted{m_socket.get(), POLLIN, 0};
        // The wait is clamped into poll's int range: a negative wait polls once without waiting,
        // and a longer one waits at most INT_MAX ms.
        const int ready = ::poll(&wanted, 1,
                                 static_cast<int>(std::clamp<std::int64_t>(
                                     wait.count(), 0, std::numeric_limits<int>::max())));
        // 0 means nothing yet (time out or an interrupted poll); nullopt means the connection is
        // closed or failed.
        if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
        if (ready < 0) return std::nullopt;
        for (;;) {
            // Ready, so this does not block: the socket is non-blocking anyway.
            const ssize_t got = ::recv(m_socket.get(), buffer.data(), buffer.size(), 0);
            if (got > 0) return static_cast<std::size_t>(got);
            if (got == 0) return std::nullopt;
            // Readiness that had no data behind it counts as nothing yet, not as a failure.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            if (errno != EINTR) return std::nullopt;
        }
    }

    bool write_all(std::string_view bytes) override {
        while (!bytes.empty()) {
            // A browser that closed its end must not end the program with SIGPIPE.
            const ssize_t sent = ::send(m_socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            // A short send drops what went out and sends the rest.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

  private:
    Descriptor m_socket;
};

class PosixListener final : public CallbackListener {
  public:
    explicit PosixListener(int fd) : m_socket(fd) {}

    // Set by listen once getsockname has told it the port.
    void set_port(std::uint16_t port) { m_port = port; }

    std::uint16_t port() const override { return m_port; }

    std::expected<void, std::string> make_non_blocking() override {
        if (!set_non_blocking(m_socket.get(), true)) return std::unexpected(system_error_text());
        return {};
    }

    std::unique_ptr<CallbackConnection> accept() override {
        // Non-blocking, so that no read ever waits longer than the wait it is given; the answer
        // is a few hundred bytes, which the socket's buffer takes whole.
        const int fd = ::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // With a non-blocking listener this also covers no connection waiting yet.
        if (fd < 0) return nullptr;
        return std::make_unique<PosixConnection>(fd);
    }

  private:
    Descriptor m_socket;
    std::uint16_t m_port = 0;
};

}  // namespace

std::expected<std::unique_ptr<CallbackListener>, std::string> PosixLoopback::listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(system_error_text());
    // Owns the socket from here on, so every failure below closes it.
    auto listener = std::make_unique<PosixListener>(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for any free port.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        return std::unexpected(system_error_text());
    }
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return std::unexpected(system_error_text());
    }
    // The port arrives in network byte order.
    listener->set_port(ntohs(address.sin_port));
    return listener;
}

}  // namespace marlowen
