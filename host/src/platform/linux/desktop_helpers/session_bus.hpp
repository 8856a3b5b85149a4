#pragma once

#include <atomic>
#include <functional>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

namespace marlowen {

// The program's own name on the session bus. The desktop helpers (the GNOME Shell extension,
// the KWin script) speak only to its owner.
inline constexpr const char* kMarlowenAppName = "dev.ostravel.Marlowen";

// The program's hold on its name. Asked for without queueing and never handed over: while
// another connection holds it, the helpers would speak to that connection, so the program does
// not wait in line for it but says it is taken and leaves the helpers alone.
class ProgramBusName {
  public:
    enum class State {
        NotAsked,  // no helper needs it here
        Asking,
        Owned,
        Taken,  // another connection holds it (or the bus refused it)
    };

    ProgramBusName() = default;
    ~ProgramBusName();
    ProgramBusName(const ProgramBusName&) = delete;
    ProgramBusName& operator=(const ProgramBusName&) = delete;

    // On the main thread, once; the answer, and any later loss, arrive there too.
    void own(GDBusConnection* bus);
    // Runs on the main thread at each change of state; main thread.
    void on_change(std::function<void(State)> changed);

    // Safe on any thread.
    State state() const { return m_state.load(); }
    bool owned() const { return state() == State::Owned; }
    // The state's name as the pages know it.
    static const char* state_name(State state);

  private:
    void changed(State state);

    unsigned m_id = 0;
    std::atomic<State> m_state{State::NotAsked};
    std::vector<std::function<void(State)>> m_listeners;
};

}  // namespace marlowen
