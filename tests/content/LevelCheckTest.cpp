#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/CodeLevels.h"
#include "content/LevelCheck.h"

namespace knot::test {
namespace {

bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(LevelCheck, JudgesEachLevelByItsTipsAndByDoingNothing) {
    struct Case {
        const char* level;
        SceneBuilder builder;
        bool tipsWin, idleLose;
        const char* tipsProblem;  // part of a problem line of the tips play, or ""
        const char* idleProblem;
    };
    const Case cases[] = {
        {"2-Hang", HangLevel{}.Builder(), true, true, "", ""},
        {"3-WrongTip", HangLevel{.ropeCount = 1, .tips = {{0, 1}}}.Builder(), false, true, "lost after", ""},
        {"4-Safe", HangLevel{.ropeCount = 1, .tips = {{0, 1}}, .floor = true}.Builder(), true, false, "",
         "won with no rope drawn"},
        {"5-Short", HangLevel{.ropeCount = 2, .tips = {{0, 2}}}.Builder(), false, true,
         "still waits for 1 rope(s)", ""},
        {"6-Broken", BrokenLevel(), false, false, "did not load", "did not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LevelCheckResult r = CheckLevel(CodeGame({{c.level, c.builder}}), c.level);
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(r.tips.passed, c.tipsWin) << testing::PrintToString(r.tips.problems);
        EXPECT_EQ(r.idle.passed, c.idleLose) << testing::PrintToString(r.idle.problems);
        if (*c.tipsProblem) {
            EXPECT_TRUE(Mentions(r.tips.problems, c.tipsProblem)) << testing::PrintToString(r.tips.problems);
        }
        if (*c.idleProblem) {
            EXPECT_TRUE(Mentions(r.idle.problems, c.idleProblem)) << testing::PrintToString(r.idle.problems);
        }
        EXPECT_EQ(r.passed(), c.tipsWin && c.idleLose);
    }
}

TEST(LevelCheck, ListsTheLevelScenesOfTheBuildInOrder) {
    SceneRegistrar game = CodeGame({{"2-Hang", HangLevel{}.Builder()},
                                    {"Credits", HangLevel{}.Builder()},
                                    {"M1-Mission", HangLevel{}.Builder()},
                                    {"X-NoNumber", HangLevel{}.Builder()}});
    EXPECT_EQ(LevelSceneNames(game), (std::vector<std::string>{"2-Hang", "M1-Mission"}));
    EXPECT_TRUE(LevelSceneNames(CodeGame({})).empty());
}

TEST(LevelCheck, ItsJsonLineReadsBack) {
    LevelCheckResult r = FailedCheck("12-Name", "the check crashed (signal 11)");
    r.tips.errors = {"scene '12-Name' failed to build"};
    r.tips.totalGameSeconds = 3.25;
    r.idle.passed = true;
    r.idle.verdict = GameStates::Lose;
    const nlohmann::json line = r.ToJson();
    EXPECT_EQ(line["level"], "12-Name");
    EXPECT_EQ(line["tipsWin"], false);
    EXPECT_EQ(line["idleLose"], true);
    EXPECT_EQ(line["gameSeconds"], 3.25);

    std::optional<LevelCheckResult> back = LevelCheckResult::FromJson(nlohmann::json::parse(line.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), line);
    EXPECT_FALSE(LevelCheckResult::FromJson(nlohmann::json::parse(R"({"tipsWin":true})")));
    EXPECT_FALSE(
        LevelCheckResult::FromJson(nlohmann::json::parse(R"({"level":"2-A","tips":{"problems":7}})")));
}

}  // namespace
}  // namespace knot::test
