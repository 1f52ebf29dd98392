/*
 * Runs a whole game with a level built in code and lets autoplay play it, then checks the outcome.
 * Boot starts the engine and loads the main scene, and FramesUntil advances the game until a
 * condition holds. The tests then read the game state, the number of ropes drawn, the list of
 * problems and the recorded strokes. A separate test covers the parsing of the autoplay choice
 * without starting an engine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "content/Autoplay.h"
#include "content/CodeLevels.h"
#include "content/Services.h"
#include "engine/platform/Input.h"
#include "flow/GameManager.h"
#include "rope/Rope.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// The game as `knot-today --level 2 --tap --autoplay MODE` runs it, on the
// desktop services, with a code level "2-Hang".
class AutoplayRun : public ::testing::Test {
  protected:
    void TearDown() override { engine.reset(); }

    void Boot(HangLevel level, AutoplayMode mode, std::optional<std::uint64_t> jitter = {}) {
        engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
        ConnectDesktopServices(*engine);
        GameOptions options{.level = "2", .tap = true, .autoplay = mode, .autoplayJitter = jitter};
        // Installs the build list, so it has to run before the main scene is loaded by name.
        CodeGame({{"2-Hang", level.Builder()}})(*engine, options);
        engine->sceneManager().LoadScene("MainScene");
    }
    // Checks the condition before each frame and returns the number of frames run. The default
    // limit is 60 * 30 = 1800 frames, or 30 seconds of game time. A result equal to the limit
    // counts as a failure, so callers ask for less than it.
    int FramesUntil(const std::function<bool()>& done, int limit = 60 * 30) {
        int n = 0;
        for (; !done() && n < limit; ++n)
            engine->RunFrame(1.0 / 60.0);
        return n;
    }
    static Autoplay& autoplay() { return *Autoplay::Instance; }
    // Needs a live GameManager; conditions that run from the first frame test Instance before
    // calling this.
    static GameStates state() { return GameManager::Instance->GameState(); }
    // Reads one JSON object per line. Repeated events collapse into one name, so this tells
    // whether an event was logged, not how often.
    std::set<std::string> EventNames() {
        std::set<std::string> out;
        std::ifstream in(data.path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            out.insert(nlohmann::json::parse(line).value("name", ""));
        return out;
    }

    // Declared before the engine and therefore destroyed after it, because the engine uses this
    // directory for its data.
    TempDir data;
    std::unique_ptr<Engine> engine;
};

TEST_F(AutoplayRun, DrawsEachTipRopeWithThePointerAndWinsTheLevel) {
    Boot({}, AutoplayMode::Tips);
    // A real mouse resting in a corner, as in a window: it must not pull the strokes away.
    ScriptedInput mouse;
    Input::SetSource(&mouse);
    ASSERT_LT(FramesUntil([&] {
                  // The condition runs before every frame, so the resting mouse reports its
                  // position all through the game, including in the middle of a stroke.
                  mouse.PointerMove({5, 5});
                  return GameManager::Instance && state() != GameStates::Playing;
              }),
              60 * 30);
    EXPECT_EQ(state(), GameStates::Win);
    EXPECT_EQ(autoplay().ropesDrawn, 2);
    EXPECT_TRUE(autoplay().problems.empty()) << testing::PrintToString(autoplay().problems);
    EXPECT_EQ(FindObjectsOfType<Rope>().size(), 2u);
    for (const TipRopeInfo& tip : LevelManager::Instance->TipRopes) {
        ASSERT_TRUE(tip.StartCon->connectedRope);
        // Two ropes alone would not prove much: this also fails if the ropes were drawn crosswise
        // between the tips.
        EXPECT_EQ(tip.StartCon->connectedRope.get(), tip.EndCon->connectedRope.get())
            << "each rope is its tip's";
    }
    mouse.KeyDown(KeyCode::Space);
    engine->RunFrame(1.0 / 60.0);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space)) << "the window's keys still come through";

    const std::set<std::string> events = EventNames();
    EXPECT_TRUE(events.count("Lv_2_s"));
    EXPECT_TRUE(events.count("Lv_2_w"));
}

TEST_F(AutoplayRun, WaitsOutAnIntroductionThatTookTheKnobsOutOfPlay) {
    Boot({.demonIntro = true}, AutoplayMode::Tips);
    ASSERT_LT(FramesUntil([&] { return GameManager::Instance && state() != GameStates::Playing; }), 60 * 30);
    // The nails are out of play for 6 of the 30 seconds allowed. Waiting for them must not be
    // entered as a problem.
    EXPECT_EQ(state(), GameStates::Win);
    EXPECT_EQ(autoplay().ropesDrawn, 2);
    EXPECT_TRUE(autoplay().problems.empty()) << testing::PrintToString(autoplay().problems);
}

TEST_F(AutoplayRun, AButtonOverAKnobStopsItAsItWouldStopAPlayerAndIsNamed) {
    Boot({.buttonOverLeftNail = true}, AutoplayMode::Tips);
    // Waits for autoplay to finish and not for the game to end: with one rope missing, the level
    // stays in its drawing phase.
    ASSERT_LT(FramesUntil([&] { return Autoplay::Instance && autoplay().finished; }), 60 * 30);
    EXPECT_EQ(autoplay().ropesDrawn, 1) << "the other rope is drawn";
    ASSERT_EQ(autoplay().problems.size(), 1u);
    EXPECT_NE(
        autoplay().problems[0].find("tip rope 1 ('nailLeft' to 'boy.leftHand'): the press started no rope: "
                                    "the interface covers it ('Reset')"),
        std::string::npos)
        << autoplay().problems[0];
    EXPECT_EQ(FindObjectsOfType<Rope>().size(), 1u);
    EXPECT_EQ(LevelManager::Instance->LevelState(), LevelStates::PlayingSuperSlowTime)
        << "still waiting for a rope";
    EXPECT_FALSE(Input::GetMouseButton(0)) << "no press is left held";
}

TEST_F(AutoplayRun, JitterPressesAnywhereInsideTheKnobsAndRepeatsBySeed) {
    auto play = [&](std::uint64_t seed) {
        Boot({}, AutoplayMode::Tips, seed);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // has to return its strokes.
        EXPECT_LT(FramesUntil([&] { return GameManager::Instance && state() != GameStates::Playing; }),
                  60 * 30);
        EXPECT_EQ(state(), GameStates::Win);
        EXPECT_EQ(autoplay().ropesDrawn, 2);
        EXPECT_TRUE(autoplay().problems.empty()) << testing::PrintToString(autoplay().problems);
        // Copied before the engine goes, since the strokes belong to the autoplay object. The
        // engine is then reset here because the next Boot would otherwise build a new one while
        // the old one still exists.
        std::vector<Autoplay::Stroke> strokes = autoplay().strokes;
        engine.reset();
        return strokes;
    };
    const std::vector<Autoplay::Stroke> strokes = play(11);
    ASSERT_EQ(strokes.size(), 2u) << "one stroke a rope: a miss is not tried again";
    float offCentre = 0;
    for (const Autoplay::Stroke& s : strokes) {
        EXPECT_GT(s.pressRadius, 0.1f);
        EXPECT_LE(Vec2::Distance(s.press, s.pressCentre), s.pressRadius + 1e-4f);
        EXPECT_LE(Vec2::Distance(s.release, s.releaseCentre), s.releaseRadius + 1e-4f);
        // Keeps the largest offset of all presses and releases. If every stroke hit the exact
        // centre, the radius checks above would pass without jitter having done anything.
        offCentre = std::max(
            {offCentre, Vec2::Distance(s.press, s.pressCentre), Vec2::Distance(s.release, s.releaseCentre)});
    }
    EXPECT_GT(offCentre, 0.02f) << "the presses do move off the centre";
    const std::vector<Autoplay::Stroke> again = play(11), other = play(12);
    ASSERT_EQ(again.size(), 2u);
    ASSERT_EQ(other.size(), 2u);
    // Compared exactly, without a tolerance: the same seed must give the same numbers.
    EXPECT_EQ(again[1].press.x, strokes[1].press.x);
    EXPECT_EQ(again[1].release.y, strokes[1].release.y);
    EXPECT_NE(other[1].press.x, strokes[1].press.x);
}

TEST(AutoplayChoice, ParsesTheModesAndNamesWhatItCannotRead) {
    std::string error;
    auto ropes = ParseAutoplay("ropes:nail-boy.rightHand,a-b-c", error);
    ASSERT_TRUE(ropes);
    EXPECT_EQ(ropes->mode, AutoplayMode::Ropes);
    // A name with a second dash is kept whole here; parsing does not decide which dash separates
    // the two knobs.
    EXPECT_EQ(ropes->ropes, (std::vector<std::string>{"nail-boy.rightHand", "a-b-c"}));
    EXPECT_EQ(ParseAutoplay("tips", error)->mode, AutoplayMode::Tips);
    // Swipes after the ropes, or after drawing none; a cut reads back as it was written.
    auto cut = ParseAutoplay("ropes:a-b/cuts:tie@1.5,0@0.25@0.3", error);
    ASSERT_TRUE(cut) << error;
    EXPECT_EQ(cut->ropes, (std::vector<std::string>{"a-b"}));
    // The first number after the name goes into the last field. The optional second one goes into
    // the middle field, which is 0.5 when left out, and ToString leaves it out again in that case.
    EXPECT_EQ(cut->cuts, (std::vector<AutoplayCut>{{"tie", 0.5f, 1.5}, {"0", 0.3f, 0.25}}));
    EXPECT_EQ(ToString(cut->cuts[0]), "tie@1.5");
    EXPECT_EQ(ToString(cut->cuts[1]), "0@0.25@0.3");
    EXPECT_EQ(ParseAutoplay("idle/cuts:tie@0", error)->mode, AutoplayMode::Idle);
    // Besides missing parts and stray commas, this covers numbers outside their range, such as -1
    // for the first or 2 for the second, and cuts after tips, which only the other modes accept.
    for (const char* bad : {"ropes:", "ropes:nail", "ropes:a-b,", "ropes:-b", "ropes:a-", "rope:a-b", "all",
                            "idle/cuts:", "idle/cuts:tie", "idle/cuts:@1", "idle/cuts:tie@-1",
                            "idle/cuts:tie@1@2", "idle/cuts:tie@x", "idle/cuts:tie@1,", "tips/cuts:tie@1"}) {
        // Cleared each time, so the message found below must come from this input.
        error.clear();
        EXPECT_FALSE(ParseAutoplay(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(AutoplayRun, IdleDrawsNothingAndHandsTheLevelToNormalTime) {
    Boot({}, AutoplayMode::Idle);
    ASSERT_LT(FramesUntil([&] { return GameManager::Instance && state() != GameStates::Playing; }), 60 * 30);
    EXPECT_EQ(state(), GameStates::Lose) << "the boy falls into the fire";
    EXPECT_EQ(LevelManager::Instance->LevelState(), LevelStates::PlayingNormalTime);
    // The full count shows that no rope was used up, although the level moved on to normal time.
    EXPECT_EQ(LevelManager::Instance->CurrentRopeManager->RopeCount, 2);
    EXPECT_TRUE(FindObjectsOfType<Rope>().empty());
}

}  // namespace
}  // namespace knot::test
