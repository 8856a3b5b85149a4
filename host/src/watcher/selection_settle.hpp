#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace marlowen {

// How long a new selection must stay unchanged before it counts as the end of a selection
// gesture. A drag rewrites the selection many times a second; a double-click sets it once.
inline constexpr std::chrono::milliseconds kSelectionSettleTime{120};

// Where no program's clicks can be seen, the selection itself is the gesture: every change of
// the PRIMARY selection restarts a short wait, and a selection still unchanged when the wait
// ends is reported once. The selection the desktop holds when the watch begins is the user's
// old one and never counts, nor does a cleared selection.
class SelectionSettle {
  public:
    using Time = std::chrono::steady_clock::time_point;

    explicit SelectionSettle(std::chrono::milliseconds settle_time = kSelectionSettleTime)
        : m_settle_time(settle_time) {}

    // From now on changes count; until then they are the old selection being reported.
    void watching() { m_watching = true; }

    // The selection changed at `now`; `has_content` is false when it was cleared. Returns the
    // moment at which to ask settled(), if a gesture may follow.
    std::optional<Time> changed(Time now, bool has_content);

    // At or after the returned moment: the number of the settled selection, once. Earlier, or
    // when a later change restarted the wait, nothing.
    std::optional<std::uint64_t> settled(Time now);

    // The moment the pending selection settles; nothing when none is pending.
    std::optional<Time> deadline() const { return m_deadline; }

  private:
    std::chrono::milliseconds m_settle_time;
    bool m_watching = false;
    std::uint64_t m_generation = 0;
    std::optional<Time> m_deadline;
};

}  // namespace marlowen
