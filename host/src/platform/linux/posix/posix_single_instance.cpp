#include "platform/linux/posix/posix_single_instance.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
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

// A launch writes its line as soon as it connects; one that says nothing within this moment
// asked for what every launch asked for before there were lines to say.
constexpr unsigned kLineWaitMs = 100;
// A request is a word: a longer line is cut here.
constexpr std::size_t kLineLimit = 32;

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

// One launch being heard: its connection, and the two sources that end the hearing (its
// words, or the end of the moment it has to say them).
struct SingleInstance::Launch {
    SingleInstance* instance = nullptr;
    int fd = -1;
    unsigned words = 0;
    unsigned silence = 0;
    std::string line;

    ~Launch() {
        if (words) g_source_remove(words);
        if (silence) g_source_remove(silence);
        if (fd >= 0) close(fd);
    }
};

SingleInstance::SingleInstance(int fd) : m_fd(fd) {}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : m_fd(other.m_fd),
      m_source(other.m_source),
      m_on_launch(std::move(other.m_on_launch)),
      m_launches(std::move(other.m_launches)) {
    other.m_fd = -1;
    other.m_source = 0;
}

SingleInstance::~SingleInstance() {
    m_launches.clear();
    if (m_source) g_source_remove(m_source);
    if (m_fd >= 0) close(m_fd);
}

void SingleInstance::listen(std::function<void(std::string_view)> on_launch) {
    if (m_fd < 0 || m_source) return;
    m_on_launch = std::move(on_launch);
    m_source = g_unix_fd_add(m_fd, G_IO_IN,
                             reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::on_ready), this);
}

int SingleInstance::on_ready(int fd, unsigned int, void* data) {
    auto* self = static_cast<SingleInstance*>(data);
    // A few at each turn: the socket stays ready for the rest, and the loop runs everything
    // else in between.
    for (std::size_t taken = 0; taken < kLaunchesPerTurn; ++taken) {
        const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        if (!same_user(client) || self->m_launches.size() >= kLaunchesRead) {
            close(client);
            continue;
        }
        auto launch = std::make_unique<Launch>();
        launch->instance = self;
        launch->fd = client;
        launch->words = g_unix_fd_add(
            client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
            reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::on_words), launch.get());
        launch->silence = g_timeout_add(kLineWaitMs, &SingleInstance::on_silence, launch.get());
        self->m_launches.push_back(std::move(launch));
    }
    return G_SOURCE_CONTINUE;
}

int SingleInstance::on_words(int fd, unsigned int, void* data) {
    auto* launch = static_cast<Launch*>(data);
    char buffer[kLineLimit];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        // More words may follow.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
        // The end of the connection, or a failed read, ends the line too.
        const bool ended = got <= 0;
        if (got > 0) launch->line.append(buffer, static_cast<std::size_t>(got));
        const auto newline = launch->line.find('\n');
        if (ended || newline != std::string::npos || launch->line.size() >= kLineLimit) {
            std::string line = launch->line.substr(0, std::min(newline, kLineLimit));
            if (line.empty()) line = SingleInstance::kOpenRequest;
            launch->words = 0;  // this source ends as it returns
            launch->instance->heard(launch, std::move(line));
            return G_SOURCE_REMOVE;
        }
    }
}

int SingleInstance::on_silence(void* data) {
    auto* launch = static_cast<Launch*>(data);
    launch->silence = 0;  // this source ends as it returns
    launch->instance->heard(launch, std::string(SingleInstance::kOpenRequest));
    return G_SOURCE_REMOVE;
}

void SingleInstance::heard(Launch* launch, std::string request) {
    std::erase_if(m_launches, [launch](const auto& held) { return held.get() == launch; });
    if (m_on_launch) m_on_launch(request);
}

}  // namespace marlowen
