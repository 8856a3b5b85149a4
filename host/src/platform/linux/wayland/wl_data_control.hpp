#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "watcher/desktop_sources.hpp"
#include "watcher/offered_text.hpp"

struct wl_display;
struct wl_interface;

namespace marlowen {

enum class WlSelection { Primary, Clipboard };

// A Wayland connection of the program's own, beside GTK's X11 one: it lists the compositor's
// globals and, where the compositor offers a data-control protocol, watches and reads the seat's
// selections without a surface. Every call but the constructor's is made on the one thread that
// dispatches it.
class WlDataControl {
  public:
    // Nothing when no Wayland compositor answers.
    static std::unique_ptr<WlDataControl> connect();
    WlDataControl(const WlDataControl&) = delete;
    WlDataControl& operator=(const WlDataControl&) = delete;
    ~WlDataControl();

    const std::vector<OfferedGlobal>& globals() const { return m_globals; }
    // Binds the compositor's global of that interface at `version`; nothing when it offers
    // none at that version. Typed as the generated code's interface description.
    void* bind(const struct wl_interface& interface, std::uint32_t version);

    // Binds the protocol `feed` names and reports every change of either selection, with
    // whether it now holds text, and the end of the watch when the compositor takes it away.
    // False when the compositor does not offer it after all.
    bool watch(SelectionFeed feed, std::function<void(WlSelection, bool has_text)> on_change,
               std::function<void()> on_end);

    // Waiting on the connection: prepare() before waiting on fd(), finish() after it, with
    // whether fd() became readable; finish() dispatches the events and is false once the
    // connection is lost.
    int fd() const;
    void prepare();
    bool finish(bool readable);

    // The selection's text as its owner hands it over, within `wait`; nothing when it holds
    // no text, is larger than a selection worth reading, or the owner does not answer.
    std::optional<std::string> read(WlSelection which, std::chrono::milliseconds wait);

    // Tied to the protocol's listeners, which reach the object through a plain pointer.
    struct Offer {
        void* proxy;
        OfferedText text;  // the text types its owner announced
    };
    void on_offer(void* offer);
    void on_selection(WlSelection which, void* offer);
    void on_mime(void* offer, const char* mime);
    void on_finished();
    void on_global(std::uint32_t name, const char* interface, std::uint32_t version);

  private:
    explicit WlDataControl(wl_display* display) : m_display(display) {}
    Offer* find(void* proxy);
    void drop(void* proxy);

    wl_display* m_display;
    void* m_registry = nullptr;
    void* m_seat = nullptr;
    void* m_manager = nullptr;
    void* m_device = nullptr;
    std::uint32_t m_seat_name = 0;
    std::vector<OfferedGlobal> m_globals;
    std::vector<std::uint32_t> m_global_names;  // beside m_globals, for binding
    std::vector<std::unique_ptr<Offer>> m_offers;
    void* m_current[2] = {nullptr, nullptr};  // the offer each selection holds
    std::function<void(WlSelection, bool)> m_on_change;
    std::function<void()> m_on_end;
};

}  // namespace marlowen
