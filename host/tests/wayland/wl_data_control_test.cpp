// The data-control reader against a real compositor: run inside a Wayland session (the
// end-to-end stage starts headless Sway for it); skipped where WAYLAND_DISPLAY is not set. The
// test owns the selection itself, on a connection of its own, so that it sees the pipe as an
// owner does.

#include "platform/linux/wayland/wl_data_control.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr_data_control_unstable_v1.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// What this thread allocated through operator new, to see what the reader keeps of an offer.
thread_local std::size_t t_allocated = 0;

}  // namespace

void* operator new(std::size_t size) {
    t_allocated += size;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace marlowen {
namespace {

using namespace std::chrono_literals;

// Another client that owns the primary selection: it announces `types` and hands `text` over
// with plain blocking writes, as an ordinary program does, noting how it found the pipe.
class SelectionOwner {
  public:
    SelectionOwner(std::string text, std::vector<std::string> types)
        : m_text(std::move(text)), m_types(std::move(types)) {}
    ~SelectionOwner() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_source) zwlr_data_control_source_v1_destroy(m_source);
        if (m_device) zwlr_data_control_device_v1_destroy(m_device);
        if (m_manager) zwlr_data_control_manager_v1_destroy(m_manager);
        if (m_seat) wl_seat_destroy(m_seat);
        if (m_registry) wl_registry_destroy(m_registry);
        if (m_display) wl_display_disconnect(m_display);
    }

    // Takes the primary selection; false when the compositor offers no wlr data-control v2.
    bool own() {
        m_display = wl_display_connect(nullptr);
        if (!m_display) return false;
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &kRegistry, this);
        wl_display_roundtrip(m_display);
        if (!m_seat || !m_manager) return false;
        m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_seat);
        m_source = zwlr_data_control_manager_v1_create_data_source(m_manager);
        zwlr_data_control_source_v1_add_listener(m_source, &kSource, this);
        for (std::size_t i = 0; i < m_types.size(); ++i) {
            zwlr_data_control_source_v1_offer(m_source, m_types[i].c_str());
            // Never more in flight than the socket holds.
            if (i % 256 == 255) wl_display_roundtrip(m_display);
        }
        zwlr_data_control_device_v1_set_primary_selection(m_device, m_source);
        if (wl_display_roundtrip(m_display) < 0) return false;
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    // Whether the owner finished handing the text over `count` times, within 5 s: its write
    // may still end (cut off by the reader) after the reader gave up.
    bool served(int count) const {
        for (int i = 0; i < 500 && m_sends < count; ++i) std::this_thread::sleep_for(10ms);
        return m_sends == count;
    }
    bool saw_non_blocking() const { return m_non_blocking; }

  private:
    void serve() {
        while (!m_stop) {
            while (wl_display_prepare_read(m_display) != 0) wl_display_dispatch_pending(m_display);
            wl_display_flush(m_display);
            pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
            if (poll(&fd, 1, 50) > 0) {
                if (wl_display_read_events(m_display) < 0) return;
            } else {
                wl_display_cancel_read(m_display);
            }
            if (wl_display_dispatch_pending(m_display) < 0) return;
        }
    }

    void send(int fd) {
        if (fcntl(fd, F_GETFL) & O_NONBLOCK) m_non_blocking = true;
        // An ordinary writer gives up at the first failure: told not to block, it stops when the
        // pipe is full, and the reader gets a cut text.
        std::size_t done = 0;
        while (done < m_text.size()) {
            const ssize_t wrote = ::write(fd, m_text.data() + done, m_text.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
        ++m_sends;
    }

    static SelectionOwner* of(void* data) { return static_cast<SelectionOwner*>(data); }

    static const wl_registry_listener kRegistry;
    static const zwlr_data_control_source_v1_listener kSource;

    std::string m_text;
    std::vector<std::string> m_types;
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_manager = nullptr;
    zwlr_data_control_device_v1* m_device = nullptr;
    zwlr_data_control_source_v1* m_source = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_sends = 0;
    std::atomic<bool> m_non_blocking = false;
};

const wl_registry_listener SelectionOwner::kRegistry = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            auto* self = of(data);
            if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
                self->m_seat =
                    static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            }
            if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 &&
                version >= 2) {
                self->m_manager = static_cast<zwlr_data_control_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 2));
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};
const zwlr_data_control_source_v1_listener SelectionOwner::kSource = {
    .send = [](void* data, zwlr_data_control_source_v1*, const char*,
               std::int32_t fd) { of(data)->send(fd); },
    .cancelled = [](void*, zwlr_data_control_source_v1*) {},
};

class WlDataControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "needs a Wayland session";
        // The reader closes its end on a text too large to read, under a writer still writing.
        signal(SIGPIPE, SIG_IGN);
        reader = WlDataControl::connect();
        ASSERT_TRUE(reader) << "no Wayland compositor answers";
        ASSERT_TRUE(reader->watch(
            SelectionFeed::WlrDataControl,
            [this](WlSelection which, bool has_text) {
                if (which == WlSelection::Primary) primary_text = has_text;
            },
            [] {}))
            << "the compositor offers no wlr data-control version 2";
    }

    // Dispatches the reader's connection until the primary selection holds text, or 10 s.
    // What the reader's thread allocated meanwhile.
    std::size_t wait_for_text() {
        const std::size_t before = t_allocated;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!primary_text && std::chrono::steady_clock::now() < deadline) {
            reader->prepare();
            pollfd fd{reader->fd(), POLLIN, 0};
            const bool readable = poll(&fd, 1, 100) > 0;
            if (!reader->finish(readable)) break;
        }
        return t_allocated - before;
    }

    std::unique_ptr<WlDataControl> reader;
    bool primary_text = false;
};

TEST_F(WlDataControlTest, TheOwnerWritesIntoABlockingPipeAndTheWholeTextArrives) {
    // Larger than a pipe holds, so that a writer told not to block would stop short.
    std::string text(150 * 1024, 'x');
    text.replace(0, 10, "1730793600");
    SelectionOwner owner(text, {"text/plain;charset=utf-8"});
    ASSERT_TRUE(owner.own());
    wait_for_text();
    ASSERT_TRUE(primary_text);
    // More than a selection worth reading: refused whole, never taken cut short.
    const auto got = reader->read(WlSelection::Primary, 5000ms);
    EXPECT_FALSE(got) << "took " << (got ? got->size() : 0) << " of " << text.size() << " bytes";
    EXPECT_TRUE(owner.served(1));
    EXPECT_FALSE(owner.saw_non_blocking()) << "the owner's end of the pipe must block";
}

TEST_F(WlDataControlTest, AnOwnerAnnouncingThousandsOfTypesCostsTheReaderNothing) {
    std::vector<std::string> types;
    for (int i = 0; i < 3000; ++i) types.push_back("application/x-filler-" + std::to_string(i));
    types.push_back("text/plain;charset=utf-8");
    SelectionOwner owner("1730793600", types);
    ASSERT_TRUE(owner.own());
    const std::size_t kept = wait_for_text();
    ASSERT_TRUE(primary_text) << "the text type after the filler is still seen";
    // A list of 3000 names would take some 100 KB.
    EXPECT_LT(kept, 16u * 1024) << "bytes allocated while the offer came in";
    EXPECT_EQ(reader->read(WlSelection::Primary, 5000ms), "1730793600");
    EXPECT_FALSE(owner.saw_non_blocking());
}

}  // namespace
}  // namespace marlowen
