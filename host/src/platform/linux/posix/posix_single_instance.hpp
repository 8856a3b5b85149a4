#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

// One running instance per user and display. The first launch holds a socket in the abstract
// namespace, named after the application identifier, the user and the display; it vanishes with
// the process, so a crashed instance leaves nothing behind. Binding is atomic, so of two
// launches at the same moment exactly one holds it; the other hands over and ends.
class SingleInstance {
  public:
    // This launch's role: it holds the name (and runs), or it handed over to the running one,
    // telling it what this launch asks for (kOpenRequest or kCardRequest).
    static std::optional<SingleInstance> claim(std::string_view display_name,
                                               std::string_view request = kOpenRequest);

    static constexpr std::string_view kOpenRequest = "open";
    static constexpr std::string_view kCardRequest = "card";

    SingleInstance(SingleInstance&& other) noexcept;
    SingleInstance& operator=(SingleInstance&&) = delete;
    ~SingleInstance();

    // Calls `on_launch` on the main thread for each later launch of the same user, with what it
    // asked for; a launch that said nothing asked for kOpenRequest.
    void listen(std::function<void(std::string_view request)> on_launch);

  private:
    explicit SingleInstance(int fd) : m_fd(fd) {}
    static int on_ready(int fd, unsigned int condition, void* data);

    int m_fd = -1;  // -1: no name could be held; the program runs without hand-over
    std::function<void(std::string_view)> m_on_launch;
};

// The socket name for this user and display (without the leading NUL of the abstract namespace).
std::string instance_socket_name(std::string_view display_name, unsigned int uid);

}  // namespace marlowen
