#include "platform/linux/desktop_helpers/kwin_script.hpp"

#include <gtest/gtest.h>

#include "platform/linux/desktop_helpers/desktop_report.hpp"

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

// A desktop helper is asked for the pointer and then for the focus of one selection: one round
// trip answers both while the answer is fresh, a stale one is asked again, and a failed
// question is not remembered. An answer's age is its own stamp, so the test stamps it.
TEST(DesktopReportTest, OneAnswerServesBothQuestionsWhileFresh) {
    using std::chrono::steady_clock;
    int asked = 0;
    std::optional<steady_clock::duration> age;  // nothing: no answer
    const auto report = report_asking([&]() -> std::optional<HelperAnswer> {
        ++asked;
        if (!age) return std::nullopt;
        return HelperAnswer{ScreenPoint{10 * asked, 5}, 100L + asked, steady_clock::now() - *age};
    });
    age = -std::chrono::hours(1);  // stamped ahead: fresh however slow the machine
    EXPECT_EQ(report.pointer()->x, 10);
    EXPECT_EQ(report.focused_pid(), 101);
    EXPECT_EQ(asked, 1);
    age = kAnswerReuse * 2;  // were it asked again, the answer would differ
    EXPECT_EQ(report.focused_pid(), 101);
    EXPECT_EQ(asked, 1);
}

TEST(DesktopReportTest, StaleOrMissingAnswersAreAskedAgain) {
    using std::chrono::steady_clock;
    int asked = 0;
    bool answering = true;
    const auto report = report_asking([&]() -> std::optional<HelperAnswer> {
        ++asked;
        if (!answering) return std::nullopt;
        return HelperAnswer{ScreenPoint{10 * asked, 5}, 100L + asked,
                            steady_clock::now() - kAnswerReuse * 2};
    });
    EXPECT_EQ(report.pointer()->x, 10);
    EXPECT_EQ(report.focused_pid(), 102);
    answering = false;
    EXPECT_FALSE(report.pointer());
    EXPECT_EQ(report.focused_pid(), 0);
    EXPECT_EQ(asked, 4);
}

}  // namespace
}  // namespace marlowen
