#include "platform/linux/posix/posix_single_instance.hpp"

#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/identity.hpp"

namespace marlowen {
namespace {

sockaddr_un address_of(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The first byte stays 0: a name in the abstract namespace, not a file.
    const std::size_t size = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), size);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

// Anyone may connect to an abstract socket: only the same user's processes count.
bool same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

enum class HandOver { Done, NobodyListens, Failed };

HandOver hand_over(const sockaddr_un& address, socklen_t length, std::string_view request) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandOver::Failed;
    HandOver result = HandOver::Failed;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        if (same_user(fd)) {
            // The connection is the hand-over; its one line says what for. The running instance
            // reads the line from its buffer, whenever this end closes.
            const std::string message = std::string(request) + "\n";
            send(fd, message.data(), message.size(), MSG_NOSIGNAL);
            result = HandOver::Done;
        }
    } else if (errno == ECONNREFUSED) {
        result = HandOver::NobodyListens;
    }
    close(fd);
    return result;
}

// A launch writes its line as soon as it connects; one that says nothing within a moment asked
// for what every launch asked for before there were lines to say.
std::string read_request(int fd) {
    constexpr int kLineWaitMs = 100;
    char buffer[32];
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kLineWaitMs) <= 0) return std::string(SingleInstance::kOpenRequest);
    const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) return std::string(SingleInstance::kOpenRequest);
    std::string line(buffer, static_cast<std::size_t>(got));
    line.erase(std::min(line.find('\n'), line.size()));
    return line;
}

}  // namespace

std::string instance_socket_name(std::string_view display_name, unsigned int uid) {
    // ":1" and ":1.0" are the same display.
    std::string display(display_name);
    const auto colon = display.rfind(':');
    const auto dot = display.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon) {
        display.erase(dot);
    }
    return std::string(kIdentifier) + "/" + std::to_string(uid) + "/" + display;
}

std::optional<SingleInstance> SingleInstance::claim(std::string_view display_name,
                                                    std::string_view request) {
    socklen_t length = 0;
    const sockaddr_un address = address_of(instance_socket_name(display_name, getuid()), length);
    // A holder that is just ending refuses connections before its name is free: try again.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return SingleInstance(-1);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::listen(fd, 8) == 0) {
            return SingleInstance(fd);
        }
        const int error = errno;
        close(fd);
        if (error != EADDRINUSE) return SingleInstance(-1);
        switch (hand_over(address, length, request)) {
            case HandOver::Done:
                return std::nullopt;
            case HandOver::NobodyListens:
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                break;
            case HandOver::Failed:
                // Held by someone we cannot hand over to: run, without hand-over.
                return SingleInstance(-1);
        }
    }
    return SingleInstance(-1);
}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : m_fd(other.m_fd), m_on_launch(std::move(other.m_on_launch)) {
    other.m_fd = -1;
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) close(m_fd);
}

void SingleInstance::listen(std::function<void(std::string_view)> on_launch) {
    if (m_fd < 0) return;
    m_on_launch = std::move(on_launch);
    g_unix_fd_add(m_fd, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::on_ready),
                  this);
}

int SingleInstance::on_ready(int fd, unsigned int, void* data) {
    auto* self = static_cast<SingleInstance*>(data);
    for (;;) {
        const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        const bool ours = same_user(client);
        const std::string request = ours ? read_request(client) : std::string();
        close(client);
        if (ours && self->m_on_launch) self->m_on_launch(request);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace marlowen
