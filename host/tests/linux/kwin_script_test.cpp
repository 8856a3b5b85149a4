#include "platform/linux/kwin_script.hpp"

#include <gtest/gtest.h>

namespace marlowen {
namespace {

// The answer comes over the session bus, where any program may call the program's object: only
// a well-formed answer with sane numbers is taken.
TEST(KWinScriptTest, AnswerIsTakenOnlyWhenWellFormed) {
    const auto good = parse_kwin_answer(R"({"token":7,"x":639,"y":-20,"pid":4242})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->token, 7u);
    EXPECT_EQ(good->point.x, 639);
    EXPECT_EQ(good->point.y, -20);
    EXPECT_EQ(good->pid, 4242);
    // No focused window, or one whose process KWin does not know.
    EXPECT_EQ(parse_kwin_answer(R"({"token":1,"x":0,"y":0,"pid":-1})")->pid, 0);
    for (const char* bad : {
             "",
             "[]",
             R"({"x":1,"y":2,"pid":3})",
             R"({"token":1,"x":"1","y":2,"pid":3})",
             R"({"token":1,"x":1.5,"y":2,"pid":3})",
             R"({"token":-1,"x":1,"y":2,"pid":3})",
             R"({"token":1,"x":1e12,"y":2,"pid":3})",
             R"({"token":1,"x":1,"y":2})",
         }) {
        EXPECT_FALSE(parse_kwin_answer(bad)) << bad;
    }
}

TEST(KWinScriptTest, ScriptNamesItsQuestionAndCallsOnlyTheProgram) {
    const std::string script = kwin_report_script(42);
    EXPECT_NE(script.find("token: 42,"), std::string::npos);
    EXPECT_NE(script.find("callDBus('dev.ostravel.Marlowen', '/dev/ostravel/Marlowen/KWin', "
                          "'dev.ostravel.Marlowen.KWin1', 'Report'"),
              std::string::npos);
    EXPECT_NE(script.find("workspace.cursorPos"), std::string::npos);
}

}  // namespace
}  // namespace marlowen
