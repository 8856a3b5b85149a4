// The gate runs the engine's real script: what it lets through must be what the card's page
// would bring up.

#include "platform/linux/engine/selection_gate.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marlowen {
namespace {

std::string event(const std::string& text, bool alt = false, bool force = false) {
    return R"({"text":")" + text + R"(","alt":)" + (alt ? "true" : "false") + R"(,"force":)" +
           (force ? "true" : "false") + "}";
}

TEST(SelectionGate, LetsThroughWhatTheCardWouldShowAndNothingElse) {
    const struct {
        const char* settings;
        std::string event;
        bool wanted;
    } cases[] = {
        {"{}", event("1730793600"), true},
        {"{}", event("2024-11-05T16:00:00Z"), true},
        {"{}", event("hello"), false},
        {"{}", event("42"), false},
        {"{}", event(""), false},
        // Asked for outright: the card shows whatever it reads, or that it reads nothing.
        {"{}", event("hello", false, true), true},
        {R"({"trigger":"modifier"})", event("1730793600"), false},
        {R"({"trigger":"modifier"})", event("1730793600", true), true},
        {R"({"trigger":"instant"})", event("1730793600"), true},
        // Settings that do not read are the defaults, as the page takes them.
        {"not json", event("1730793600"), true},
        {"{}", "not json", false},
        {"{}", "[]", false},
    };
    SelectionGate gate;
    for (const auto& c : cases) {
        EXPECT_EQ(gate.wants_page(c.settings, c.event), c.wanted) << c.settings << " " << c.event;
    }
    // Let go and asked again, it starts afresh.
    gate.release();
    EXPECT_TRUE(gate.wants_page("{}", event("1730793600")));
    EXPECT_FALSE(gate.wants_page("{}", event("hello")));
}

}  // namespace
}  // namespace marlowen
