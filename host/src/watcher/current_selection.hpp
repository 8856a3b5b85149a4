#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace marlowen {

// The selection as a desktop that numbers its changes sees it, and the text read for it when it
// settled. A capture takes that text only while its selection is still the latest: a newer one
// is on its way, and an answer for an older one is stale. Safe to use from any thread.
class CurrentSelection {
  public:
    // A new selection began; its number (the first is 1).
    std::uint64_t changed();
    std::uint64_t latest() const;
    bool is_current(std::uint64_t generation) const;
    // The text read for selection `generation` when it settled; nothing when it had none.
    void settled(std::uint64_t generation, std::optional<std::string> text);
    // The text settled for `generation`, while that is still the latest selection.
    std::optional<std::string> settled_text(std::uint64_t generation) const;

  private:
    mutable std::mutex m_mutex;
    std::uint64_t m_generation = 0;
    std::uint64_t m_settled_generation = 0;
    std::optional<std::string> m_settled_text;
};

}  // namespace marlowen
