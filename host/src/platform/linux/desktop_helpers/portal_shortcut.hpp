#pragma once

#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace marlowen {

// The card's shortcut bound through the desktop portal's global shortcuts, where the desktop
// offers them (KDE Plasma 5.27 and later, GNOME 48 and later, Hyprland): under Wayland no client
// can grab a key itself. The program first tells the portal who it is (its desktop entry's id),
// which GNOME requires and which lets KDE name it; a binding the desktop already holds from an
// earlier start is taken as it is, so that the user is asked once, not at every start (KDE opens
// its shortcut settings at every request to bind). Everything runs on the main thread's context.
class PortalShortcut {
  public:
    enum class State {
        Unavailable,  // no portal, or one without global shortcuts
        Asking,
        Bound,    // the desktop runs the shortcut
        Refused,  // the user or the desktop said no
    };

    PortalShortcut() = default;
    ~PortalShortcut();
    PortalShortcut(const PortalShortcut&) = delete;
    PortalShortcut& operator=(const PortalShortcut&) = delete;

    // Asks for the binding; `pressed` runs each time the desktop says the shortcut fired.
    // `settled`, when given, runs once the state leaves Asking.
    void start(GDBusConnection* bus, std::function<void()> pressed,
               std::function<void(State)> settled = {});
    State state() const { return m_state; }
    // What the desktop bound the shortcut to, in its own words, once bound.
    const std::string& trigger() const { return m_trigger; }

    // The shortcut's id and what the program asks for.
    static constexpr const char* kId = "card";
    static constexpr const char* kDescription = "Show the time card";
    static constexpr const char* kPreferredTrigger = "ALT+SHIFT+e";

  private:
    using Answer = void (PortalShortcut::*)(unsigned response, GVariant* results);
    // A fresh request token, with `answer` waiting for the request's response.
    std::string expect(Answer answer);
    using Fallback = void (PortalShortcut::*)();
    // A call on the global shortcuts interface; `failed` runs when the portal cannot take it
    // (else the shortcut is unavailable).
    void call(const char* method, GVariant* parameters, Fallback failed = nullptr);
    void create_session();
    void session_created(unsigned response, GVariant* results);
    void shortcuts_listed(unsigned response, GVariant* results);
    void bind();
    void shortcuts_bound(unsigned response, GVariant* results);
    void set_state(State state);
    void activated(GVariant* parameters);
    // Whether a response's shortcuts hold the program's; takes its trigger's description.
    bool bound_in(GVariant* results);
    void give_up(State state);
    void stop_listening();

    GDBusConnection* m_bus = nullptr;
    std::function<void()> m_pressed;
    std::function<void(State)> m_settled;
    State m_state = State::Unavailable;
    std::string m_session;
    std::string m_trigger;
    unsigned m_response_subscription = 0;
    unsigned m_activated_subscription = 0;
    Answer m_answer = nullptr;
    unsigned m_tokens = 0;
};

}  // namespace marlowen
