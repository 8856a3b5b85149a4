// Which Hyprland socket the program asks where the pointer is: only one in the user's runtime
// folder (or, in a session without one, where older versions kept it), and only when this user's
// process listens there.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/wayland/wl_desktop_ipc.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

int listen_at(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Answers one question on the socket `listening` with the pointer at (5, 6).
void answer_once(int listening) {
    const int client = accept(listening, nullptr, nullptr);
    if (client < 0) return;
    char question[64];
    [[maybe_unused]] const ssize_t got = recv(client, question, sizeof question, 0);
    const char answer[] = R"({"x": 5, "y": 6})";
    [[maybe_unused]] const ssize_t sent = send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
    close(client);
}

// A Hyprland of this user's at `path`, for as long as it lives; it answers the first question.
class FakeHyprland {
  public:
    explicit FakeHyprland(std::string path) : m_path(std::move(path)), m_fd(listen_at(m_path)) {
        if (m_fd >= 0) m_thread = std::thread([fd = m_fd] { answer_once(fd); });
    }
    ~FakeHyprland() {
        // Unanswered: wake the thread with a question of our own.
        if (m_thread.joinable()) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, m_path.data(), m_path.size());
            connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            close(fd);
            m_thread.join();
        }
        if (m_fd >= 0) close(m_fd);
        std::filesystem::remove(m_path);
    }
    bool ok() const { return m_fd >= 0; }

  private:
    std::string m_path;
    int m_fd;
    std::thread m_thread;
};

// Sets an environment variable for the life of the test, or unsets it.
class Environment {
  public:
    Environment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~Environment() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::string signature() { return "marlowen-test-" + std::to_string(getpid()); }

TEST(HyprlandSocketTest, OnlyTheRuntimeFolderWhileTheSessionHasOne) {
    using Places = std::vector<std::string>;
    EXPECT_EQ(hyprland_socket_places("/run/user/1000", "abc_123"),
              (Places{"/run/user/1000/hypr/abc_123/.socket.sock"}));
    // Older versions, in a session without a runtime folder.
    EXPECT_EQ(hyprland_socket_places(nullptr, "abc_123"),
              (Places{"/tmp/hypr/abc_123/.socket.sock"}));
    EXPECT_EQ(hyprland_socket_places("", "abc_123"), (Places{"/tmp/hypr/abc_123/.socket.sock"}));
    // No signature, or one that leads out of its folder; a runtime folder that is no path.
    for (const char* bad : {static_cast<const char*>(nullptr), "", ".", "..", "../x", "a/b"}) {
        EXPECT_EQ(hyprland_socket_places("/run/user/1000", bad), Places{}) << (bad ? bad : "null");
    }
    EXPECT_EQ(hyprland_socket_places("run/user/1000", "abc_123"), Places{});
}

TEST(HyprlandSocketTest, ASocketUnderTmpIsNotAskedWhileTheSessionHasARuntimeFolder) {
    testing::TempDir runtime;
    const std::string sig = signature();
    Environment named("HYPRLAND_INSTANCE_SIGNATURE", sig.c_str());
    Environment folder("XDG_RUNTIME_DIR", runtime.path().c_str());
    {
        FakeHyprland planted("/tmp/hypr/" + sig + "/.socket.sock");
        ASSERT_TRUE(planted.ok());
        EXPECT_EQ(hyprland_pointer(), std::nullopt);
        // Without a runtime folder, that is where Hyprland keeps it.
        Environment none("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ(hyprland_pointer(), (ScreenPoint{5, 6}));
    }
    std::filesystem::remove_all("/tmp/hypr/" + sig);
    FakeHyprland real((runtime.path() / "hypr" / sig / ".socket.sock").string());
    ASSERT_TRUE(real.ok());
    EXPECT_EQ(hyprland_pointer(), (ScreenPoint{5, 6}));
}

// Only root can be another user for a moment.
TEST(HyprlandSocketTest, ASocketAnotherUserListensOnIsNotAsked) {
    if (getuid() != 0) GTEST_SKIP() << "needs another user to listen";
    testing::TempDir runtime;
    const std::string sig = signature() + "-other";
    const auto dir = runtime.path() / "hypr" / sig;
    std::filesystem::create_directories(dir);
    for (const auto& d : {runtime.path(), runtime.path() / "hypr", dir}) chmod(d.c_str(), 0777);
    const std::string path = (dir / ".socket.sock").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        const int fd = listen_at(path);
        if (fd < 0) _exit(2);
        answer_once(fd);
        _exit(0);
    }
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    Environment named("HYPRLAND_INSTANCE_SIGNATURE", sig.c_str());
    Environment folder("XDG_RUNTIME_DIR", runtime.path().c_str());
    EXPECT_EQ(hyprland_pointer(), std::nullopt);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace marlowen
