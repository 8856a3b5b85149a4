/*
 * Exercises shared state from several threads. AppState and PopupView run under concurrent writers
 * and readers, and a settings save on its own thread races set_settings through the core. The
 * tests pass when no reader sees a torn value and the settings file ends equal to the in-memory
 * settings, with nothing else left in the config directory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using testing::CoreTest;
using testing::read_bytes;

TEST(AppStateThreads, ReadersAlwaysSeeAWholeValue) {
    AppState state(Json::object());
    PopupView view;
    std::atomic<bool> bad{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // Two writers, each paired with a reader. Every written value has list equal to three
        // copies of its i, so a value mixed from two writes would break that.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                state.replace_settings(Json{{"writer", t}, {"i", i}, {"list", {i, i, i}}});
                state.set_card_shown(i % 2 == 0);
                view.set(i % 2 == 0 ? PopupPage::Settings : PopupPage::Main);
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const Json value = state.settings();
                // An empty value is the initial object from before any write; any other value must
                // have its list match its i.
                if (!value.empty() && value["list"] != Json({value["i"], value["i"], value["i"]})) {
                    bad = true;
                }
                (void)state.card_shown();
                (void)view.get();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(bad.load());
}

class SaveRaceTest : public CoreTest {};

// A synchronisation replaces and saves the settings on its own thread while the main thread
// handles set_settings: the file must end up holding the value in memory, whole.
TEST_F(SaveRaceTest, TheFileEndsUpHoldingTheNewestValue) {
    start();
    std::thread sync([&] {
        for (int i = 0; i < 200; ++i) {
            const Json merged = {{"from", "sync"}, {"i", i}};
            // The generation returned by replace_settings is passed along with the save of the
            // same value.
            const auto generation = core->state().replace_settings(merged);
            core->settings_store().save(merged, generation);
            core->shell().emit_all("settings", merged);
        }
    });
    for (int i = 0; i < 200; ++i) call("set_settings", {{"value", {{"from", "main"}, {"i", i}}}});
    sync.join();
    const auto on_disk = read_bytes(settings_file());
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(parse_json(*on_disk), core->state().settings());
    // Exactly one entry remains in the config directory, so the racing saves leave nothing besides
    // the settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config_dir()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace marlowen
