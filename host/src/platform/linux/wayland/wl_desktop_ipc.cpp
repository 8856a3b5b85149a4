#include "platform/linux/wayland/wl_desktop_ipc.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/linux/posix/posix_descriptor.hpp"

namespace marlowen {
namespace {

// A desktop that takes longer than this is busy; the pill does without its answer.
constexpr int kAnswerWaitMs = 500;
// Sway's whole tree can be large on a busy desktop; anything past this is no tree we need.
constexpr std::size_t kMaxAnswer = 4u << 20;

int connect_to(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket anyone could have put in place (one under /tmp, or a folder another user made) is
// asked only when the process listening there is this user's: another user's would learn
// nothing from the question, but the answer would steer the pill and the browser rule.
int connect_to_own(const std::string& path) {
    const int fd = connect_to(path);
    if (fd < 0) return -1;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until `enough` says the answer is whole, the peer closes, or the wait runs out.
template <typename Enough>
std::optional<std::string> receive(int fd, Enough enough) {
    std::string answer;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    std::array<char, 16384> buffer{};
    while (!enough(answer)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n == 0) return answer;
        if (n < 0) return std::nullopt;
        answer.append(buffer.data(), static_cast<std::size_t>(n));
        if (answer.size() > kMaxAnswer) return std::nullopt;
    }
    return answer;
}

std::uint32_t read_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::optional<std::string> sway_request(std::uint32_t type) {
    const char* path = std::getenv("SWAYSOCK");
    if (path == nullptr) return std::nullopt;
    Descriptor fd(connect_to(path));
    if (!fd.valid()) return std::nullopt;
    // "i3-ipc", the payload's length and the message type, in the machine's byte order.
    constexpr std::size_t kHeader = 14;
    std::string request = "i3-ipc";
    const std::uint32_t fields[2] = {0, type};
    request.append(reinterpret_cast<const char*>(fields), sizeof fields);
    if (!send_all(fd.get(), request)) return std::nullopt;
    const auto answer = receive(fd.get(), [](const std::string& got) {
        return got.size() >= kHeader && got.size() >= kHeader + read_u32(got, 6);
    });
    if (!answer || answer->size() < kHeader || answer->compare(0, 6, "i3-ipc") != 0) {
        return std::nullopt;
    }
    return answer->substr(kHeader, read_u32(*answer, 6));
}

std::optional<std::string> hyprland_request(const std::string& command) {
    for (const std::string& place : hyprland_socket_places(
             std::getenv("XDG_RUNTIME_DIR"), std::getenv("HYPRLAND_INSTANCE_SIGNATURE"))) {
        Descriptor fd(connect_to_own(place));
        if (!fd.valid()) continue;
        if (!send_all(fd.get(), command)) return std::nullopt;
        return receive(fd.get(), [](const std::string&) { return false; });
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> hyprland_socket_places(const char* runtime_dir, const char* signature) {
    if (signature == nullptr) return {};
    const std::string_view name(signature);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return {};
    }
    const std::string tail = "/hypr/" + std::string(name) + "/.socket.sock";
    // Newer versions keep the socket under the runtime folder. Where the session has one, a
    // socket under /tmp is someone else's doing.
    if (runtime_dir != nullptr && *runtime_dir != '\0') {
        if (runtime_dir[0] != '/') return {};
        return {std::string(runtime_dir) + tail};
    }
    return {"/tmp" + tail};
}

std::optional<FocusedWindow> sway_focused() {
    constexpr std::uint32_t kGetTree = 4;
    const auto tree = sway_request(kGetTree);
    if (!tree) return std::nullopt;
    return sway_focused_window(*tree);
}

std::optional<ScreenPoint> hyprland_pointer() {
    const auto answer = hyprland_request("j/cursorpos");
    if (!answer) return std::nullopt;
    return hyprland_cursor(*answer);
}

std::optional<FocusedWindow> hyprland_focused() {
    const auto answer = hyprland_request("j/activewindow");
    if (!answer) return std::nullopt;
    return hyprland_active_window(*answer);
}

std::string executable_of(long pid) {
    if (pid <= 0) return {};
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace marlowen
