/*
 * Keeps a Wayland connection of its own, records every global the compositor announces, and, once
 * watch binds a data-control manager and device for the first seat, follows both selections.
 * Offers arrive as data_offer events, gather their text types through mime events, and become
 * current through selection events; m_current holds each selection's offer, and an offer is
 * destroyed once neither selection holds it. The caller drives the connection with prepare, a wait
 * on fd and finish, which dispatches the events into these members. read asks the current offer's
 * owner to write its text into a pipe and collects it within a deadline.
 */
#include "platform/linux/wayland/wl_data_control.hpp"

#include <ext_data_control_v1.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr_data_control_unstable_v1.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/posix/posix_descriptor.hpp"

namespace marlowen {
namespace {

// More than any selection worth reading (300 code points); a larger one is refused whole.
constexpr std::size_t kMaxSelectionBytes = 64 * 1024;

// The two data-control protocols are the same on the wire: the ext one is the wlr one made
// standard, its requests and events in the same order with the same arguments. The program
// speaks the wlr one's generated code to both; only the name bound differs.
using Manager = zwlr_data_control_manager_v1;
using Device = zwlr_data_control_device_v1;
using OfferProxy = zwlr_data_control_offer_v1;

// Every listener below gets the WlDataControl as its user data and forwards the event to the
// matching member.
WlDataControl* self_of(void* data) { return static_cast<WlDataControl*>(data); }

const wl_registry_listener kRegistryListener = {
    .global = [](void* data, wl_registry*, std::uint32_t name, const char* interface,
                 std::uint32_t version) { self_of(data)->on_global(name, interface, version); },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

const zwlr_data_control_offer_v1_listener kOfferListener = {
    .offer = [](void* data, OfferProxy* offer,
                const char* mime) { self_of(data)->on_mime(offer, mime); },
};

const zwlr_data_control_device_v1_listener kDeviceListener = {
    .data_offer = [](void* data, Device*, OfferProxy* offer) { self_of(data)->on_offer(offer); },
    .selection =
        [](void* data, Device*, OfferProxy* offer) {
            self_of(data)->on_selection(WlSelection::Clipboard, offer);
        },
    .finished = [](void* data, Device*) { self_of(data)->on_finished(); },
    .primary_selection =
        [](void* data, Device*, OfferProxy* offer) {
            self_of(data)->on_selection(WlSelection::Primary, offer);
        },
};

}  // namespace

std::unique_ptr<WlDataControl> WlDataControl::connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    // If the roundtrip below fails, returning nullptr destroys self, whose destructor releases the
    // registry and disconnects the display.
    std::unique_ptr<WlDataControl> self(new WlDataControl(display));
    auto* registry = wl_display_get_registry(display);
    self->m_registry = registry;
    wl_registry_add_listener(registry, &kRegistryListener, self.get());
    // The roundtrip has the compositor send its globals and dispatches them to on_global before
    // connect returns, so globals() and bind() see the whole list.
    if (wl_display_roundtrip(display) < 0) return nullptr;
    return self;
}

WlDataControl::~WlDataControl() {
    // Proxies are destroyed children first (offers, device, manager, seat, registry), and the
    // display is disconnected last.
    for (auto& offer : m_offers)
        zwlr_data_control_offer_v1_destroy(static_cast<OfferProxy*>(offer->proxy));
    if (m_device) zwlr_data_control_device_v1_destroy(static_cast<Device*>(m_device));
    if (m_manager) zwlr_data_control_manager_v1_destroy(static_cast<Manager*>(m_manager));
    if (m_seat) wl_seat_destroy(static_cast<wl_seat*>(m_seat));
    if (m_registry) wl_registry_destroy(static_cast<wl_registry*>(m_registry));
    wl_display_disconnect(m_display);
}

void WlDataControl::on_global(std::uint32_t name, const char* interface, std::uint32_t version) {
    // m_globals and m_global_names grow together, so index i in one names the same global as index
    // i in the other.
    m_globals.push_back(OfferedGlobal{interface, version});
    m_global_names.push_back(name);
    // The first seat is the user's; a second one is rare and never the one they select with.
    if (m_seat_name == 0 && std::strcmp(interface, wl_seat_interface.name) == 0) {
        m_seat_name = name;
    }
}

bool WlDataControl::watch(SelectionFeed feed,
                          std::function<void(WlSelection, bool has_text)> on_change,
                          std::function<void()> on_end) {
    const wl_interface* interface = nullptr;
    std::uint32_t want = 0;
    // The manager is bound at exactly `want`, not at the compositor's highest version, which keeps
    // its events to those the listener tables know; ext is taken at version 1, wlr at 2.
    if (feed == SelectionFeed::ExtDataControl) {
        interface = &ext_data_control_manager_v1_interface;
        want = 1;
    } else if (feed == SelectionFeed::WlrDataControl) {
        interface = &zwlr_data_control_manager_v1_interface;
        want = 2;
    } else {
        return false;
    }
    std::optional<std::uint32_t> manager_name;
    // When several globals match, the last one listed is bound.
    for (std::size_t i = 0; i < m_globals.size(); ++i) {
        if (m_globals[i].interface == interface->name && m_globals[i].version >= want) {
            manager_name = m_global_names[i];
        }
    }
    if (!manager_name || m_seat_name == 0) return false;
    auto* registry = static_cast<wl_registry*>(m_registry);
    // The seat proxy is needed only to name the seat to get_data_device, so version 1 suffices.
    m_seat = wl_registry_bind(registry, m_seat_name, &wl_seat_interface, 1);
    m_manager = wl_registry_bind(registry, *manager_name, interface, want);
    auto* device = zwlr_data_control_manager_v1_get_data_device(static_cast<Manager*>(m_manager),
                                                                static_cast<wl_seat*>(m_seat));
    m_device = device;
    m_on_change = std::move(on_change);
    m_on_end = std::move(on_end);
    // The listener is attached before the roundtrip, so the device's first events, dispatched by
    // that roundtrip, already reach on_change.
    zwlr_data_control_device_v1_add_listener(device, &kDeviceListener, this);
    return wl_display_roundtrip(m_display) >= 0;
}

void* WlDataControl::bind(const wl_interface& interface, std::uint32_t version) {
    for (std::size_t i = 0; i < m_globals.size(); ++i) {
        if (m_globals[i].interface == interface.name && m_globals[i].version >= version) {
            // Unlike watch, the first matching global is bound; the caller owns the returned proxy
            // and destroys it.
            return wl_registry_bind(static_cast<wl_registry*>(m_registry), m_global_names[i],
                                    &interface, version);
        }
    }
    return nullptr;
}

WlDataControl::Offer* WlDataControl::find(void* proxy) {
    // Offers are held through unique_ptr, so an Offer pointer stays valid as the vector grows.
    for (auto& offer : m_offers) {
        if (offer->proxy == proxy) return offer.get();
    }
    return nullptr;
}

void WlDataControl::drop(void* proxy) {
    // An offer still held by either selection is kept: when one offer is both primary and
    // clipboard, replacing one slot must not destroy it for the other. A null proxy, a cleared
    // selection, has nothing to drop.
    if (proxy == nullptr || proxy == m_current[0] || proxy == m_current[1]) return;
    const auto it = std::ranges::find_if(m_offers, [&](auto& o) { return o->proxy == proxy; });
    if (it == m_offers.end()) return;
    zwlr_data_control_offer_v1_destroy(static_cast<OfferProxy*>((*it)->proxy));
    m_offers.erase(it);
}

void WlDataControl::on_offer(void* proxy) {
    auto* offer = static_cast<OfferProxy*>(proxy);
    // The offer starts with no types; the mime events that follow its data_offer event fill in its
    // text before a selection event names it.
    m_offers.push_back(std::make_unique<Offer>(Offer{offer, {}}));
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, this);
}

void WlDataControl::on_mime(void* proxy, const char* mime) {
    if (Offer* offer = find(proxy)) offer->text.note(mime);
}

void WlDataControl::on_selection(WlSelection which, void* proxy) {
    // Slot 0 is Primary and slot 1 Clipboard, the same mapping read() uses.
    const std::size_t slot = which == WlSelection::Primary ? 0 : 1;
    void* old = m_current[slot];
    // The new offer is stored before the old one is dropped, so drop sees the current state; when
    // the same offer comes again, drop finds it held and keeps it.
    m_current[slot] = proxy;
    drop(old);
    const Offer* offer = find(proxy);
    // A null proxy, a cleared selection, finds no offer and is reported as holding no text.
    if (m_on_change) m_on_change(which, offer != nullptr && offer->text.any());
}

void WlDataControl::on_finished() {
    // The compositor took the device away (its seat went): nothing more will be seen.
    m_current[0] = m_current[1] = nullptr;
    for (auto& offer : m_offers)
        zwlr_data_control_offer_v1_destroy(static_cast<OfferProxy*>(offer->proxy));
    m_offers.clear();
    zwlr_data_control_device_v1_destroy(static_cast<Device*>(m_device));
    m_device = nullptr;
    if (m_on_end) m_on_end();
}

int WlDataControl::fd() const { return wl_display_get_fd(m_display); }

void WlDataControl::prepare() {
    while (wl_display_prepare_read(m_display) != 0) wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
}

bool WlDataControl::finish(bool readable) {
    // Each successful prepare must be ended by exactly one of read_events or cancel_read before
    // the next prepare; either way the queued events are then dispatched.
    if (readable) {
        if (wl_display_read_events(m_display) < 0) return false;
    } else {
        wl_display_cancel_read(m_display);
    }
    return wl_display_dispatch_pending(m_display) >= 0;
}

std::optional<std::string> WlDataControl::read(WlSelection which, std::chrono::milliseconds wait) {
    const Offer* offer = find(m_current[which == WlSelection::Primary ? 0 : 1]);
    if (offer == nullptr) return std::nullopt;
    const char* type = offer->text.best();
    if (type == nullptr) return std::nullopt;
    // Only our end waits without blocking. The owner gets the very same open pipe, flags and
    // all: a non-blocking write end would make an ordinary writer's write() stop short when the
    // pipe is full, and hand over a cut text as if it were whole.
    int ends[2];
    // Both ends start blocking and close-on-exec; only the read end is switched to non-blocking
    // below.
    if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    Descriptor reading(ends[0]);
    if (fcntl(reading.get(), F_SETFL, O_NONBLOCK) != 0) {
        ::close(ends[1]);
        return std::nullopt;
    }
    zwlr_data_control_offer_v1_receive(static_cast<OfferProxy*>(offer->proxy), type, ends[1]);
    wl_display_flush(m_display);
    ::close(ends[1]);  // the owner holds its copy now; end of file comes when it closes it

    std::string text;
    // One deadline covers the whole read, so a slow trickle of bytes cannot stretch it: with a
    // wait of 200 ms, a poll started at 150 ms waits at most 50.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{reading.get(), POLLIN, 0};
        // A poll that times out, fails or is interrupted loops back, and the deadline check above
        // then ends the read with nothing.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = ::read(reading.get(), buffer, sizeof buffer);
        // Zero bytes is end of file: the owner closed its end and the text is whole.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // Passing 65536 bytes discards everything read so far; no partial text is ever returned.
        if (text.size() > kMaxSelectionBytes) return std::nullopt;
    }
    return text;
}

}  // namespace marlowen
