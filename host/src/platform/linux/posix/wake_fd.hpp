#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/linux/posix/posix_descriptor.hpp"

namespace marlowen {

// Wakes a thread that sleeps in poll(): any thread may wake() it, the sleeper polls fd() for
// POLLIN and drain()s it. Wake-ups that come before the drain count as one.
class WakeFd {
  public:
    WakeFd() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    bool valid() const { return m_fd.valid(); }
    int fd() const { return m_fd.get(); }
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_fd.get(), &one, sizeof one);
    }
    void drain() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = ::read(m_fd.get(), &count, sizeof count);
    }

  private:
    Descriptor m_fd;
};

}  // namespace marlowen
