/*
 * Lets PlayMonkey play levels with seeded input and checks both what it did and what it reported.
 * The first test plays a fixture level through Record, which keeps the events and background stays
 * handed to onFrame; Same then compares two such records to show that one seed gives one play. The
 * second test runs a level that ends, one that never ends and one that does not build, and checks
 * the verdict, the problem text and the result's way through JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "content/CodeLevels.h"
#include "content/Monkey.h"
#include "content/level/LevelBuilder.h"
#include "engine/platform/Screen.h"

namespace knot::test {
namespace {

bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Every event of a play, in order, with the frame it came in.
struct Recorded {
    std::vector<std::pair<int, InputEvent>> events;
    std::vector<double> backgrounds;
    MonkeyResult result;
};
Recorded Record(std::uint64_t seed, double seconds = 30) {
    Recorded r;
    int frame = 0;
    MonkeyLimits limits;
    limits.seconds = seconds;
    limits.onFrame = [&](const MonkeyFrame& f) {
        // Frames without events are counted too, so two records are equal only if their events
        // also fall in the same frames.
        ++frame;
        for (const InputEvent& e : f.events)
            r.events.emplace_back(frame, e);
        if (f.backgroundSeconds) r.backgrounds.push_back(*f.backgroundSeconds);
    };
    // A level file, so that the level has its interface (the HUD) as in the game.
    const auto file = std::filesystem::path(build::kSourceDir) / "tests/content/fixtures/2-CutTheTie.json";
    r.result = PlayMonkey(CodeGame({{"2-CutTheTie", [file](Scene& s) { level::BuildLevelScene(s, file); }}}),
                          "2-CutTheTie", seed, limits);
    return r;
}

bool Same(const Recorded& a, const Recorded& b) {
    // The sizes come first because the loop indexes both lists by the length of a. Positions must
    // match exactly, with no tolerance. The result is left out here; the test compares it as JSON.
    if (a.events.size() != b.events.size() || a.backgrounds != b.backgrounds) return false;
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        const auto& [fa, ea] = a.events[i];
        const auto& [fb, eb] = b.events[i];
        if (fa != fb || ea.kind != eb.kind || ea.position != eb.position || ea.fingerId != eb.fingerId ||
            ea.key != eb.key)
            return false;
    }
    return true;
}

TEST(Monkey, PlaysInsideTheScreenTheSameWayForTheSameSeed) {
    const Recorded a = Record(7), again = Record(7), other = Record(8);
    EXPECT_TRUE(a.result.passed) << testing::PrintToString(a.result.problems)
                                 << testing::PrintToString(a.result.errors);
    ASSERT_GT(a.events.size(), 100u);
    for (const auto& [frame, e] : a.events) {
        // A key event is not a touch, so its position is not held to the screen.
        if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp) continue;
        EXPECT_TRUE(e.position.x >= 0 && e.position.y >= 0 &&
                    e.position.x < static_cast<float>(Screen::width) &&
                    e.position.y < static_cast<float>(Screen::height))
            << "frame " << frame << " at " << e.position.x << ", " << e.position.y;
    }
    // It went for the knobs, drew between them and tapped the interface, not only the air.
    for (const char* g : {"knobToKnob", "tapKnob", "tapControl", "swipe"})
        EXPECT_GT(a.result.gestures.count(g), 0u) << g;
    EXPECT_TRUE(Same(a, again));
    EXPECT_EQ(a.result.ToJson(), again.result.ToJson());
    EXPECT_FALSE(Same(a, other));
}

TEST(Monkey, FailsALevelThatIsStuckBrokenOrLoggingErrors) {
    struct Case {
        const char* what;
        SceneBuilder level;
        const char* problem;  // part of a problem line, or "" for a pass
    };
    // No rope to draw and judged only after a day: normal time from the start, and nothing ever ends it.
    const Case cases[] = {
        {"a level that plays and ends", HangLevel{}.Builder(), ""},
        {"a level that never ends", HangLevel{.ropeCount = 0, .floor = true, .judgeDelay = 86400}.Builder(),
         "stuck in '2-Hang': its ropes spent, no verdict, no reset or page change for 8.0 s"},
        {"a level that does not build", BrokenLevel(), "an error was logged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonkeyLimits limits;
        limits.seconds = 20;
        // The expected text prints this limit as "8.0 s", so the two change together. It also has
        // to stay well below the 20 s of play, or the play would be over before the stuck level
        // could be noticed.
        limits.stuckSeconds = 8;
        const MonkeyResult r = PlayMonkey(CodeGame({{"2-Hang", c.level}}), "2-Hang", 3, limits);
        EXPECT_EQ(r.passed, !*c.problem) << testing::PrintToString(r.problems);
        if (*c.problem) {
            EXPECT_TRUE(Mentions(r.problems, c.problem)) << testing::PrintToString(r.problems);
        }
        // Goes through text and back: a field that ToJson writes but FromJson drops shows up as a
        // difference wherever it is not at its default.
        const auto back = MonkeyResult::FromJson(nlohmann::json::parse(r.ToJson().dump()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ToJson(), r.ToJson());
    }
}

}  // namespace
}  // namespace knot::test
