/*
 * Tests how ShellBase routes events to pages and handles focus loss and close requests, using
 * MemoryShell, an in-memory subclass. MemoryShell queues posted tasks until run_main drains them.
 * It records what reaches a page in delivered and what is reported as held in held. The fixture
 * adds every window in kWindowTable, marks it visible and has its page speak, so events pass
 * straight through. The held-event tests build their own shell instead, so their pages stay
 * silent. Emits from any thread reach pages only inside run_main, in emit order, while page_spoke
 * hands a page its held events at once.
 */
#include "app/shell_base.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace marlowen::testing {
namespace {

// One recorded event: the window's label, the event name and the payload as JSON text; the
// defaulted == lets whole vectors be compared in EXPECT_EQ.
struct Delivery {
    std::string label;
    std::string event;
    std::string payload;
    bool operator==(const Delivery&) const = default;
};

// The backend's part, in memory: tasks wait in a queue until the test runs the "main loop".
class MemoryShell final : public ShellBase<std::string> {
  public:
    // Swapping the queue out under the lock and running the tasks after releasing it means a task
    // that posts again cannot deadlock on the non-recursive mutex; its new task waits for the next
    // call.
    void run_main() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(m_mutex);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks) task();
    }
    // Events that reached a page, appended by deliver_to_view in the order the main loop ran them.
    std::vector<Delivery> delivered;
    // The transparent comparator lets is_visible look a string_view up without building a string;
    // a label never shown or hidden is absent, so is_visible returns nullopt for it.
    std::map<std::string, bool, std::less<>> visible;

    std::optional<bool> is_visible(std::string_view label) override {
        const auto found = visible.find(label);
        if (found == visible.end()) return std::nullopt;
        return found->second;
    }
    bool show(std::string_view label) override { return set(label, true); }
    bool hide(std::string_view label) override { return set(label, false); }
    // The window, monitor and folder operations from here on fail or report nothing, so ShellBase
    // sees each of them as unavailable.
    bool focus(std::string_view) override { return false; }
    bool center(std::string_view) override { return false; }
    bool set_logical_size(std::string_view, double, double) override { return false; }
    bool set_logical_position(std::string_view, double, double) override { return false; }
    bool set_physical_position(std::string_view, std::int32_t, std::int32_t) override {
        return false;
    }
    std::optional<Size> physical_size(std::string_view) override { return std::nullopt; }
    std::optional<Monitor> window_monitor(std::string_view) override { return std::nullopt; }
    bool set_activatable(std::string_view, bool) override { return false; }
    bool show_on_top_without_activation(std::string_view) override { return false; }
    std::optional<SystemWindow> active_window() override { return std::nullopt; }
    std::optional<SystemWindow> system_window(std::string_view) override { return std::nullopt; }
    bool activate_window(SystemWindow) override { return false; }
    std::vector<Monitor> monitors() override { return {}; }
    std::optional<Monitor> primary_monitor() override { return std::nullopt; }
    std::optional<std::filesystem::path> roaming_data_dir() override { return std::nullopt; }
    std::optional<std::filesystem::path> local_data_dir() override { return std::nullopt; }
    void exit(int) override {}

  protected:
    // Called from whichever thread emits (the test spawns one), so pushes are guarded by the same
    // mutex run_main takes.
    void post_to_main(std::function<void()> task) override {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    // The native handle is the string given as add_window's second argument, which the tests make
    // equal to the label, so it is recorded as the label.
    void deliver_to_view(std::string& native, const std::string& event,
                         const std::string& payload_json) override {
        delivered.push_back({native, event, payload_json});
    }
    // Records events ShellBase reports while holding them for one window; the test after
    // pages_gone shows broadcasts are not reported here.
    void event_held(std::string_view label, std::string_view event,
                    const std::string& payload_json) override {
        held.push_back({std::string(label), std::string(event), payload_json});
    }

  public:
    std::vector<Delivery> held;

  protected:
  private:
    // native() returns null for a label that was never added, so show or hide of an unknown window
    // returns false and leaves the map untouched.
    bool set(std::string_view label, bool shown) {
        if (native(label) == nullptr) return false;
        visible[std::string(label)] = shown;
        return true;
    }
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

class ShellBaseTest : public ::testing::Test {
  protected:
    ShellBaseTest() {
        // Every page speaks here, so no test built on this fixture sees events held back.
        for (const WindowSpec& spec : kWindowTable) {
            shell.add_window(std::string(spec.label), std::string(spec.label));
            shell.visible[std::string(spec.label)] = true;
            shell.page_spoke(spec.label);
        }
    }
    MemoryShell shell;
};

// One emit from this thread, a broadcast from another, then an ordered emit: all three must wait
// for run_main and come out in emit order.
TEST_F(ShellBaseTest, EventsReachThePagesOnTheMainThreadInEmitOrder) {
    EXPECT_TRUE(shell.emit_to("card", "selection", Json{{"text", "1"}}));
    std::thread other([&] { shell.emit_all("settings", Json{{"a", 2}}); });
    other.join();
    // OrderedJson keeps insertion order, so the payload must serialise as z before a, not sorted.
    OrderedJson ordered;
    ordered["z"] = 1;
    ordered["a"] = 2;
    EXPECT_TRUE(shell.emit_ordered_to("popup", "account", ordered));
    EXPECT_TRUE(shell.delivered.empty()) << "nothing is delivered off the main loop";

    shell.run_main();
    // The broadcast expands into one delivery per window, in kWindowTable's order, placed between
    // the events emitted before and after it.
    const std::vector<Delivery> expected{
        {"card", "selection", R"({"text":"1"})"}, {"card", "settings", R"({"a":2})"},
        {"popup", "settings", R"({"a":2})"},      {"welcome", "settings", R"({"a":2})"},
        {"popup", "account", R"({"z":1,"a":2})"},
    };
    EXPECT_EQ(shell.delivered, expected);
}

// A page that has not called the host yet may have no bridge to take an event: its events wait,
// in order and up to a bound, while the other pages get theirs at once.
TEST(ShellBaseHeldEvents, EventsWaitForTheirPageToSpeak) {
    // Only popup speaks, so card's selection and the settings broadcast for card and welcome are
    // held; popup alone receives anything.
    MemoryShell shell;
    for (const WindowSpec& spec : kWindowTable) {
        shell.add_window(std::string(spec.label), std::string(spec.label));
    }
    shell.page_spoke("popup");
    shell.emit_to("card", "selection", Json{{"text", "early"}});
    shell.emit_all("settings", Json{{"a", 1}});
    shell.run_main();
    EXPECT_EQ(shell.delivered, (std::vector<Delivery>{{"popup", "settings", R"({"a":1})"}}));

    shell.delivered.clear();
    // Speaking delivers card's held events without another run_main, oldest first, ahead of the
    // dismiss emitted afterwards.
    shell.page_spoke("card");
    shell.emit_to("card", "dismiss", Json(nullptr));
    shell.run_main();
    const std::vector<Delivery> card{{"card", "selection", R"({"text":"early"})"},
                                     {"card", "settings", R"({"a":1})"},
                                     {"card", "dismiss", "null"}};
    EXPECT_EQ(shell.delivered, card);

    // Speaking again replays nothing; a page that never speaks keeps only the newest events.
    shell.delivered.clear();
    shell.page_spoke("card");
    // welcome already holds the earlier settings broadcast, so 101 events are held; keeping the
    // newest 64 drops that broadcast and i = 0 to 35 (37 events), leaving i = 36 to 99.
    for (int i = 0; i < 100; ++i) shell.emit_to("welcome", "account", Json{{"i", i}});
    shell.run_main();
    EXPECT_TRUE(shell.delivered.empty());
    shell.page_spoke("welcome");
    ASSERT_EQ(shell.delivered.size(), 64u);  // the early broadcast was the oldest of them all
    EXPECT_EQ(shell.delivered.front().payload, R"({"i":36})");
    EXPECT_EQ(shell.delivered.back().payload, R"({"i":99})");
}

// Each settings event is the whole record: a page that has not spoken keeps only the newest,
// where the newest was emitted, and a burst of them pushes out none of the other events.
TEST(ShellBaseHeldEvents, APageThatHasNotSpokenKeepsOnlyTheNewestSettings) {
    // Card holds selection, settings a=0, dismiss, then 99 more settings; each settings event
    // replaces the one held, moving to where it was emitted, so the final order is selection,
    // dismiss, settings a=99, and the 64-event bound never evicts the selection.
    MemoryShell shell;
    for (const WindowSpec& spec : kWindowTable) {
        shell.add_window(std::string(spec.label), std::string(spec.label));
    }
    shell.emit_to("card", "selection", Json{{"text", "early"}});
    shell.emit_all("settings", Json{{"a", 0}});
    shell.emit_to("card", "dismiss", Json(nullptr));
    for (int i = 1; i < 100; ++i) shell.emit_all("settings", Json{{"a", i}});
    // Emits are only posted, so the events become held when run_main runs them; page_spoke must
    // come after.
    shell.run_main();
    shell.page_spoke("card");
    const std::vector<Delivery> card{{"card", "selection", R"({"text":"early"})"},
                                     {"card", "dismiss", "null"},
                                     {"card", "settings", R"({"a":99})"}};
    EXPECT_EQ(shell.delivered, card);
    shell.delivered.clear();
    // popup held only settings, so the coalescing leaves it the single newest record.
    shell.page_spoke("popup");
    EXPECT_EQ(shell.delivered, (std::vector<Delivery>{{"popup", "settings", R"({"a":99})"}}));
}

// Pages that were let go and are made again must speak before they get events; the backend hears
// of each event held for one window, which may bring the pages back, and of no broadcast.
TEST_F(ShellBaseTest, AfterThePagesWentEventsWaitForTheNewPagesAndTheBackendHearsOfThem) {
    // pages_gone makes every page silent again, although the fixture had them all speak.
    shell.pages_gone();
    shell.emit_all("settings", Json{{"a", 1}});
    shell.emit_to("card", "selection", Json{{"text", "1"}});
    shell.run_main();
    EXPECT_TRUE(shell.delivered.empty());
    // Only the emit addressed to card is reported to the backend; the broadcast is held for each
    // page without a report.
    EXPECT_EQ(shell.held, (std::vector<Delivery>{{"card", "selection", R"({"text":"1"})"}}));

    shell.page_spoke("card");
    const std::vector<Delivery> card{{"card", "settings", R"({"a":1})"},
                                     {"card", "selection", R"({"text":"1"})"}};
    EXPECT_EQ(shell.delivered, card);
    shell.delivered.clear();
    shell.emit_to("card", "dismiss", Json(nullptr));
    shell.run_main();
    EXPECT_EQ(shell.delivered, (std::vector<Delivery>{{"card", "dismiss", "null"}}));
    // Still one: once card has spoken, the dismiss is delivered and nothing new is held or
    // reported.
    EXPECT_EQ(shell.held.size(), 1u);
}

// An empty label and an unknown one are refused at emit time, so nothing is queued for run_main.
TEST_F(ShellBaseTest, EventsForNoWindowAreRefused) {
    EXPECT_FALSE(shell.emit_to("", "selection", Json(nullptr)));
    EXPECT_FALSE(shell.emit_to("nothing", "selection", Json(nullptr)));
    EXPECT_FALSE(shell.emit_ordered_to("nothing", "selection", OrderedJson()));
    EXPECT_FALSE(shell.window_exists("nothing"));
    EXPECT_TRUE(shell.window_exists("welcome"));
    shell.run_main();
    EXPECT_TRUE(shell.delivered.empty());
}

TEST_F(ShellBaseTest, OnlyThePopupHidesWhenItLosesTheFocus) {
    // Only popup hides on deactivation; the unknown label at the end must be ignored without
    // touching the map.
    for (const WindowSpec& spec : kWindowTable) shell.window_deactivated(spec.label);
    EXPECT_FALSE(shell.visible["popup"]);
    EXPECT_TRUE(shell.visible["card"]);
    EXPECT_TRUE(shell.visible["welcome"]);
    shell.window_deactivated("nothing");
}

// With no handler, a close request hides the window, keeps it existing and returns true for every
// known label; an unknown label returns false.
TEST_F(ShellBaseTest, ACloseRequestHidesTheWindowUnlessTheCoresHandlerTakesIt) {
    for (const WindowSpec& spec : kWindowTable) {
        EXPECT_TRUE(shell.window_close_requested(spec.label)) << spec.label;
        EXPECT_FALSE(shell.visible[std::string(spec.label)]) << spec.label;
        EXPECT_TRUE(shell.window_exists(spec.label));
    }
    EXPECT_FALSE(shell.window_close_requested("nothing"));

    std::vector<std::string> handled;
    // The handler is asked for every label, in table order; returning true for card stops the
    // shell from hiding it, while false lets the shell hide popup and welcome.
    shell.set_close_handler([&](std::string_view label) {
        handled.emplace_back(label);
        return label == "card";
    });
    for (const WindowSpec& spec : kWindowTable) shell.visible[std::string(spec.label)] = true;
    for (const WindowSpec& spec : kWindowTable) shell.window_close_requested(spec.label);
    EXPECT_EQ(handled, (std::vector<std::string>{"card", "popup", "welcome"}));
    EXPECT_TRUE(shell.visible["card"]) << "the handler hides the card itself, once";
    EXPECT_FALSE(shell.visible["popup"]);
    EXPECT_FALSE(shell.visible["welcome"]);
    // Closing emits no events to any page.
    shell.run_main();
    EXPECT_TRUE(shell.delivered.empty());
}

}  // namespace
}  // namespace marlowen::testing
