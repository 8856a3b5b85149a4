#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // However many launches knock at once, the main loop takes this many at each turn and reads
    // at most kLaunchesRead at a time; any more are turned away unheard.
    static constexpr std::size_t kLaunchesPerTurn = 8;
    static constexpr std::size_t kLaunchesRead = 32;

    SingleInstance(SingleInstance&& other) noexcept;
    SingleInstance& operator=(SingleInstance&&) = delete;
    ~SingleInstance();

    // Calls `on_launch` on the main thread for each later launch of the same user, with what it
    // asked for; a launch that said nothing within a moment asked for kOpenRequest. Each launch
    // is read as its words arrive, never by waiting for them: one that connects and says
    // nothing does not hold up the main loop. Once listening, the instance is not moved.
    void listen(std::function<void(std::string_view request)> on_launch);

  private:
    struct Launch;

    explicit SingleInstance(int fd);
    static int on_ready(int fd, unsigned int condition, void* data);
    static int on_words(int fd, unsigned int condition, void* data);
    static int on_silence(void* data);
    void heard(Launch* launch, std::string request);

    int m_fd = -1;  // -1: no name could be held; the program runs without hand-over
    unsigned m_source = 0;
    std::function<void(std::string_view)> m_on_launch;
    std::vector<std::unique_ptr<Launch>> m_launches;  // connected, not yet heard out
};

// The socket name for this user and display (without the leading NUL of the abstract namespace).
std::string instance_socket_name(std::string_view display_name, unsigned int uid);

}  // namespace marlowen
