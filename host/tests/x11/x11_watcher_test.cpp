// The X11 watcher against a real X server: a private Xvfb, xdotool for the mouse and xclip as
// another program that owns a selection.
#include "platform/linux/x11/x11_watcher.hpp"

// clang-format off
// GoogleTest declares a type named None, which Xlib defines as a macro: GoogleTest goes first.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/host_core.hpp"
#include "base/clock.hpp"
#include "platform/linux/posix/posix_files.hpp"
#include "platform/linux/x11/x11_capture_sources.hpp"
#include "platform/linux/x11/x11_settings.hpp"
#include "platform/linux/x11/x11_support.hpp"
#include "support/fakes.hpp"
#include "support/temp_dir.hpp"

// Declared here so posix_spawnp can pass the current environment, including the DISPLAY that
// XvfbEnvironment sets with setenv, on to every child.
extern char** environ;

namespace marlowen::testing {
namespace {

using namespace std::chrono_literals;

// Its output goes nowhere: xclip in the foreground talks about every request it serves.
pid_t spawn(const std::vector<std::string>& argv) {
    // posix_spawnp needs a null-terminated array of char pointers; each one points into argv's own
    // strings, so argv must outlive the call.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both stdout and stderr are reopened on /dev/null in the child only; the test process keeps
    // its own streams.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The "p" variant searches PATH for args[0], so tools are named bare ("xdotool", "Xvfb"),
    // while a full path such as the copied browser also works.
    const int status = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn gives -1, which end() ignores and run() reports as failure.
    return status == 0 ? pid : -1;
}

// Blocks until the child exits; a child killed by a signal, or one that never started, yields -1
// instead of an exit code.
int run(const std::vector<std::string>& argv) {
    const pid_t pid = spawn(argv);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Zero and negative pids are skipped, so failed spawns recorded in owners are harmless to clean
// up.
void end(pid_t pid) {
    if (pid <= 0) return;
    // SIGTERM followed by waitpid reaps the child so no zombie outlives the test.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// ASSERT_EQ in a void helper only returns from this helper on failure; the calling test keeps
// running and is marked failed.
void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(run(argv), 0);
}

// A private X server for the whole run, on a display number it picks itself.
class XvfbEnvironment final : public ::testing::Environment {
  public:
    // Xvfb writes its chosen display number and a newline to the descriptor given after
    // -displayfd, so no fixed display number can clash with another server.
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                       "-nolisten", "tcp"});
        // The parent closes its write end at once, so if Xvfb dies without writing, the read below
        // sees end of file instead of blocking forever.
        close(fds[1]);
        ASSERT_GT(m_pid, 0);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // An empty number means the pipe closed before any digit arrived, so Xvfb never came up.
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        // Overwrites DISPLAY so that XOpenDisplay(nullptr) in the fixtures and every spawned
        // xdotool and xclip reach this private server.
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    // Runs once after all tests, since the environment is shared by the whole run.
    void TearDown() override { end(m_pid); }

  private:
    pid_t m_pid = -1;
};

class X11WatcherTest : public ::testing::Test {
  protected:
    // Each test gets a fresh connection, card window, core and watcher, while the X server and its
    // root-window properties carry over from earlier tests.
    X11WatcherTest() {
        shell.roaming = dir.path() / "config";
        shell.local = dir.path() / "data";
        display = XOpenDisplay(nullptr);
        root = DefaultRootWindow(display);
        // The program's card window, at the top right.
        card = XCreateSimpleWindow(display, root, 1000, 0, 200, 200, 0, 0, 0);
        // The card is mapped so that presses at x 1000 to 1200, y 0 to 200 land on it; other is
        // never mapped and serves only as an owner or active window.
        XMapWindow(display, card);
        other = XCreateSimpleWindow(display, root, 0, 600, 100, 100, 0, 0, 0);
        // Root properties outlive a test, so an active window announced by an earlier test is
        // removed before the watcher starts.
        XDeleteProperty(display, root, atom("_NET_ACTIVE_WINDOW"));
        // The sync makes the server apply the windows and the deletion before the watcher, on its
        // own connection, can look at them.
        XSync(display, False);
        core = std::make_unique<HostCore>(Platform{shell, desktop, files, clock}, AccountWork{});
        // Tasks the watcher posts are only queued here under the mutex, standing in for the main
        // thread; nothing runs until run_posted().
        WatcherSetup setup = watcher_setup(*core, [this](std::function<void()> task) {
            std::lock_guard lock(posted_mutex);
            posted.push_back(std::move(task));
        });
        setup.card_window = card;
        watcher = make_x11_watcher(std::move(setup));
        watcher->start();
        // Old ownerships from earlier tests must not look like fresh ones.
        xdotool({"mousemove", "500", "400"});
    }

    // The watcher is stopped before the selection owners are killed, so their loss of ownership
    // happens while nothing is watching.
    ~X11WatcherTest() override {
        watcher->stop();
        for (pid_t pid : owners) end(pid);
        XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // Another program takes the selection with this text, and keeps it until the test ends.
    void own_selection(const std::string& selection, const std::string& text) {
        // The file name is indexed by how many owners exist, so each call in a test writes its own
        // file.
        const auto file = dir.path() / ("selection-" + std::to_string(owners.size()));
        std::ofstream(file) << text;
        // With -quiet, xclip stays in the foreground serving requests until end() kills it.
        owners.push_back(spawn({"xclip", "-quiet", "-selection", selection, file.string()}));
        // Owned once the selection can be read back.
        for (int i = 0; i < 200; ++i) {
            // Ownership alone is not enough: xclip may own the selection before it answers, so a
            // read-back through a second xclip must also succeed; 200 tries of 10 ms give it about
            // two seconds.
            if (XGetSelectionOwner(
                    display, selection == "primary" ? XA_PRIMARY : atom("CLIPBOARD")) != None &&
                run({"xclip", "-o", "-selection", selection}) == 0) {
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "xclip did not take " << selection;
    }

    // A drag from (x0, y) to (x1, y + 2), during which another program takes PRIMARY.
    void drag_selecting(int x0, int x1, int y, const std::string& text) {
        // The button stays down while the owner changes, so the new ownership falls inside the
        // gesture.
        xdotool({"mousemove", std::to_string(x0), std::to_string(y), "mousedown", "1"});
        own_selection("primary", text);
        xdotool({"mousemove", std::to_string(x1), std::to_string(y + 2), "mouseup", "1"});
    }

    // Polls every 10 ms until want emissions exist or wait runs out, and returns whatever is
    // there; a test expecting none always waits the full duration.
    std::vector<Emission> selections(std::chrono::milliseconds wait, std::size_t want = 1) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (shell.emissions_of("selection").size() < want &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return shell.emissions_of("selection");
    }

    void run_posted() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(posted_mutex);
            // The queue is swapped out under the lock and run outside it, so a task that posts
            // again cannot deadlock; its new task waits for the next call.
            tasks.swap(posted);
        }
        for (auto& task : tasks) task();
    }

    // The active window, as a window manager would announce it.
    void activate(Window window, std::optional<pid_t> pid) {
        if (pid) {
            // Xlib takes format-32 property data as an array of long, hence the widening of pid
            // and window id.
            const long value = *pid;
            XChangeProperty(display, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        const long id = static_cast<long>(window);
        XChangeProperty(display, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&id), 1);
        // The sync makes the property change reach the server before the gesture that follows.
        XSync(display, False);
    }

    TempDir dir;
    FakeShell shell;
    FakeDesktop desktop;
    PosixFiles files;
    SystemClock clock;
    Display* display = nullptr;
    Window root = None, card = None, other = None;
    std::vector<pid_t> owners;
    std::mutex posted_mutex;
    std::vector<std::function<void()>> posted;
    std::unique_ptr<HostCore> core;
    std::unique_ptr<SelectionWatcher> watcher;
};

TEST_F(X11WatcherTest, DragThatSelectsGivesTheTextBesideTheDrag) {
    // The drag runs from (100, 200) to (300, 202); the expected anchor spans x 100 to 300 (w 200)
    // and ends at y 202 with height 18 (184 + 18), while the text loses its surrounding spaces and
    // newline.
    drag_selecting(100, 300, 200, "  2024-11-05 16:00:00 \n");
    const auto out = selections(2s);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].target, "card");
    EXPECT_EQ(out[0].ordered_text,
              R"({"text":"2024-11-05 16:00:00","anchor":{"x":100.0,"y":184.0,"w":200.0,)"
              R"("h":18.0,"physical":true},"force":false,"alt":false,"app":{"name":"","id":""}})");
}

TEST_F(X11WatcherTest, DoubleClickThatSelectsGivesTheTextAtThePointer) {
    // A click followed by a second press makes a double click whose button is still held while
    // xclip takes PRIMARY.
    xdotool({"mousemove", "400", "300", "click", "1", "mousedown", "1"});
    own_selection("primary", "1730793600");
    xdotool({"mouseup", "1"});
    const auto out = selections(2s);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload["text"], "1730793600");
    // With a pointer gesture the anchor is one pixel wide at the pointer's x, and ends at its y:
    // 282 + 18 = 300.
    EXPECT_EQ(out[0].payload["anchor"],
              Json::parse(R"({"x":400,"y":282,"w":1,"h":18,"physical":true})"));
}

TEST_F(X11WatcherTest, GestureThatSelectsNothingLeavesTheOldSelectionAlone) {
    own_selection("primary", "1730793600");
    // Neither the double click nor the drag changes PRIMARY's owner, so the ownership from before
    // the gestures must not produce an emission.
    xdotool({"mousemove", "400", "300", "click", "--repeat", "2", "--delay", "80", "1"});
    xdotool(
        {"mousemove", "100", "100", "mousedown", "1", "mousemove", "300", "120", "mouseup", "1"});
    EXPECT_TRUE(selections(600ms).empty());
}

TEST_F(X11WatcherTest, OwnSelectionsNeverCount) {
    xdotool({"mousemove", "100", "200", "mousedown", "1"});
    // PRIMARY is taken mid-drag by a window on this process's own connection rather than by xclip.
    XSetSelectionOwner(display, XA_PRIMARY, other, CurrentTime);
    XSync(display, False);
    xdotool({"mousemove", "300", "200", "mouseup", "1"});
    EXPECT_TRUE(selections(600ms).empty());
}

// Alt goes down before the press and up after the release, so it is held at the release.
TEST_F(X11WatcherTest, AltHeldAtTheReleaseMarksTheGesture) {
    xdotool({"keydown", "alt"});
    drag_selecting(100, 300, 200, "1730793600");
    xdotool({"keyup", "alt"});
    const auto out = selections(2s);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload["alt"], true);
}

TEST_F(X11WatcherTest, ForcedReadsPrimaryAsItIsElseTheClipboard) {
    own_selection("clipboard", " hello 1730793600 ");
    xdotool({"mousemove", "640", "400"});
    watcher->request_forced_capture();
    auto out = selections(2s);
    ASSERT_EQ(out.size(), 1u);
    // No program owns PRIMARY here, so the clipboard text is used, trimmed, with force true and a
    // one-pixel anchor ending at the pointer's y (382 + 18 = 400).
    EXPECT_EQ(out[0].ordered_text,
              R"({"text":"hello 1730793600","anchor":{"x":640.0,"y":382.0,"w":1.0,"h":18.0,)"
              R"("physical":true},"force":true,"alt":false,"app":{"name":"","id":""}})");

    // PRIMARY was taken with no gesture around it, yet the next forced read still prefers it over
    // the clipboard.
    own_selection("primary", "2024-11-05");  // selected long ago: a forced request takes it
    watcher->request_forced_capture();
    out = selections(2s, 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].payload["text"], "2024-11-05");
}

TEST_F(X11WatcherTest, IdentityComesFromTheActiveWindowsProcess) {
    // A window of this test process, without _NET_WM_PID: the X Resource extension names us.
    activate(other, std::nullopt);
    // A gesture in the program's own window never counts; the shortcut still reads the selection
    // there, and names the program it was made in.
    drag_selecting(100, 300, 200, "1730793600");
    // The drag does not emit within 600 ms, while the forced read afterwards does.
    EXPECT_TRUE(selections(600ms).empty());
    watcher->request_forced_capture();
    auto out = selections(2s);
    ASSERT_EQ(out.size(), 1u);
    // With no _NET_WM_PID, the expected name and id are those of this test executable's file name.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(out[0].payload["app"], (Json{{"name", self}, {"id", self}}));
}

TEST_F(X11WatcherTest, BrowsersOnlyWhenTheSettingsAllow) {
    // A program whose executable is called chromium owns the active window.
    const auto browser = dir.path() / "chromium";
    // A copy of sleep under the name chromium gives a process whose executable path ends in
    // chromium.
    std::filesystem::copy_file("/bin/sleep", browser);
    const pid_t pid = spawn({browser.string(), "30"});
    // Recorded as an owner so the fixture's destructor kills it, well before its 30 seconds run
    // out.
    owners.push_back(pid);
    activate(other, pid);

    drag_selecting(100, 300, 200, "1730793600");
    EXPECT_TRUE(selections(600ms).empty());

    // Other settings keys are left out, so only inBrowsers is given here.
    core->state().replace_settings(Json{{"inBrowsers", true}});
    // A different row and text keep this drag apart from the first, ignored one.
    drag_selecting(100, 300, 300, "1730793601");
    const auto out = selections(2s);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload["app"]["name"], "chromium");
}

TEST_F(X11WatcherTest, PressOutsideTheShownCardDismissesItOnTheMainThread) {
    // This click comes before the card is shown, and the next one lands inside the card, so the
    // only press that should dismiss is the third.
    xdotool({"mousemove", "100", "100", "click", "1"});
    core->state().set_card_shown(true);
    xdotool({"mousemove", "1100", "100", "click", "1"});  // on the card
    xdotool({"mousemove", "100", "100", "click", "1"});
    // Gives the watcher's thread time to react, showing that nothing is emitted off the main
    // thread however long it waits.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shell.emissions_of("dismiss").empty()) << "only through the main thread";
    run_posted();
    const auto out = shell.emissions_of("dismiss");
    // Exactly one dismissal proves that neither the earlier click nor the click on the card queued
    // one.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].target, "card");
    EXPECT_TRUE(out[0].payload.is_null());
}

// An owner of PRIMARY, on a connection of its own, that is slow to answer the first request: it
// answers it only once the next one has come, just before answering that one.
class SlowOwner {
  public:
    // A connection separate from the one under test, so its requests and answers travel through
    // the server like another program's.
    SlowOwner() : m_display(XOpenDisplay(nullptr)) {
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        // Ownership is set and synced before the serving thread starts, so any read after
        // construction reaches this owner.
        XSetSelectionOwner(m_display, XA_PRIMARY, m_window, CurrentTime);
        XSync(m_display, False);
        m_thread = std::thread([this] { serve(); });
    }
    // The destructor blocks until serve() returns: either the second request is answered or five
    // seconds have passed.
    ~SlowOwner() {
        m_thread.join();
        XCloseDisplay(m_display);
    }

  private:
    void answer(const XSelectionRequestEvent& request, const std::string& text) {
        // The answer is written with whatever target was asked for, as 8-bit data, onto the
        // requester's own window and property.
        XChangeProperty(m_display, request.requestor, request.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.property = request.property;
        notify.xselection.time = request.time;
        // An event mask of 0 sends the SelectionNotify to the client that created the requestor
        // window, which is how a selection owner replies.
        XSendEvent(m_display, request.requestor, False, 0, &notify);
        XSync(m_display, False);
    }

    // Polls with XPending and 5 ms sleeps rather than blocking in XNextEvent, so the five-second
    // deadline always ends the loop.
    void serve() {
        std::optional<XSelectionRequestEvent> held;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (XPending(m_display) == 0) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != SelectionRequest) continue;
            // The first request is held unanswered, so that read times out.
            if (!held) {
                held = event.xselectionrequest;
                continue;
            }
            // The late answer first, where the requester may still be listening.
            answer(*held, "stale");
            // The stale answer to the first request arrives before the fresh one, on the same
            // property, so the reader must reject it by more than its arrival order.
            std::this_thread::sleep_for(100ms);
            answer(event.xselectionrequest, "fresh");
            return;
        }
    }

    Display* m_display;
    Window m_window = None;
    std::thread m_thread;
};

// The capture sources are made before the owner takes PRIMARY, so both reads go to SlowOwner.
TEST(X11Selection, ALateAnswerToAnAbandonedReadIsNotTakenForTheNext) {
    X11CaptureSources sources(x11::open_trapped_display());
    const SlowOwner owner;
    const CaptureRequest forced{CaptureKind::Forced};
    // The owner keeps the first read waiting past its time: nothing.
    EXPECT_FALSE(sources.selected_text(forced));
    // The second read must skip the late "stale" reply to the first read and return "fresh".
    const auto second = sources.selected_text(forced);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "fresh");
}

TEST(XSettings, ReadsIntegersInEitherByteOrder) {
    // Little-endian: one string setting, then Net/DoubleClickTime = 250.
    const std::vector<unsigned char> little = {
        0,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        2,
        0,
        0,
        0,  // order, serial, count
        1,
        0,
        8,
        0,
        'N',
        'e',
        't',
        '/',
        'T',
        'h',
        'm',
        'e',
        0,
        0,
        0,
        0,  // string
            // setting
        3,
        0,
        0,
        0,
        'a',
        'b',
        'c',
        0,  // its value
        0,
        0,
        19,
        0,
        'N',
        'e',
        't',
        '/',
        'D',
        'o',
        'u',
        'b',
        'l',
        'e',
        'C',
        'l',
        'i',
        'c',
        'k',
        'T',
        'i',
        'm',
        'e',
        0,
        0,
        0,
        0,
        0,
        250,
        0,
        0,
        0,
    };
    EXPECT_EQ(x11::xsettings_integer(little, "Net/DoubleClickTime"), 250);
    // A name absent from the data yields no value rather than a default.
    EXPECT_EQ(x11::xsettings_integer(little, "Net/Other"), std::nullopt);

    const std::vector<unsigned char> big = {
        1,   0,   0,   0,   0,   0,   0,   1,   0,   0,   0,   1,   0,   0,    0,
        19,  'N', 'e', 't', '/', 'D', 'o', 'u', 'b', 'l', 'e', 'C', 'l', 'i',  'c',
        'k', 'T', 'i', 'm', 'e', 0,   0,   0,   0,   1,   0,   0,   1,   0x90,
    };
    // The same setting in the other byte order, with its own expected value.
    EXPECT_EQ(x11::xsettings_integer(big, "Net/DoubleClickTime"), 400);
    // Cut short anywhere: nothing, never a read past the end.
    for (std::size_t n = 0; n < big.size(); ++n) {
        // Every prefix, from empty up to one byte short of the full data, must give no value.
        EXPECT_EQ(x11::xsettings_integer(std::span(big.data(), n), "Net/DoubleClickTime"),
                  std::nullopt)
            << n;
    }
}

}  // namespace
}  // namespace marlowen::testing

int main(int argc, char** argv) {
    // XInitThreads comes before any other Xlib call, because the watcher, SlowOwner and the tests
    // use Xlib from several threads.
    XInitThreads();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new marlowen::testing::XvfbEnvironment);
    // GoogleTest owns the registered environment and runs its SetUp before the first test, so Xvfb
    // is up before any fixture opens a display.
    return RUN_ALL_TESTS();
}
