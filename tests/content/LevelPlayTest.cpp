/*
 * Plays each level named in the real build.json twice, once by drawing its tip ropes and once by
 * doing nothing, and expects a win and a loss. BuildLevels supplies the level names as test
 * parameters. Each test first calls StartAtDrawingPhase, which boots the game and connects the
 * scripted pointer, and then PlayOut, which runs frames until the game state changes or a limit is
 * reached.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "content/Game.h"
#include "content/level/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// The level scenes of the build, in build order.
std::vector<std::string> BuildLevels() {
    // Gives an empty list when the file is missing or is not valid JSON. It runs while the tests
    // are being set up, outside of any test that could report a failure.
    std::vector<std::string> out;
    auto text = ReadTextFile(level::ContentDir() / "build.json");
    if (!text) return out;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    auto root = nlohmann::json::parse(*text, nullptr, false);
    if (root.is_discarded()) return out;
    for (auto& entry : root.value("scenes", nlohmann::json::array())) {
        std::string s = entry.get<std::string>();
        if (s != "Splash" && s != "MainScene") out.push_back(SceneManager::NameFromPath(s));
    }
    return out;
}

// Every level of the build played as a player would: its tip ropes drawn
// through the pointer win it; untouched, in normal time from the drawing
// phase on, it is lost within 30 s of game time.
class LevelPlay : public ::testing::TestWithParam<std::string> {
  protected:
    void TearDown() override {
        // The input source is a pointer to a member of this fixture, so it is cleared before the
        // fixture goes away.
        Input::SetSource(nullptr);
        engine.reset();
    }

    // Runs the game with the real build list up to the drawing phase of the level.
    void StartAtDrawingPhase() {
        engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
        // The tag is the part before the first dash, so "12-Name" gives "12".
        const std::string tag = GetParam().substr(0, GetParam().find('-'));
        RegisterGameScenes(*engine, {.level = tag, .tap = true});
        engine->sceneManager().LoadScene(0);
        Input::SetSource(&input);
        for (int i = 0; i < 2000 && !InDrawingPhase(); ++i)
            Frames(1);
        ASSERT_TRUE(InDrawingPhase()) << GetParam() << " never reached its drawing phase";
    }
    // Super slow time is the drawing phase. The level name is compared as well, so that another
    // level does not count.
    bool InDrawingPhase() const {
        LevelManager* lm = LevelManager::Instance.get();
        return lm && GameManager::currentLevelSceneName == GetParam() &&
               lm->levelstate == LevelStates::PlayingSuperSlowTime;
    }
    // Frames until the level is decided; the game time it took from now.
    double PlayOut(double gameSeconds) {
        // Game time may run slower than real time, so the frame count is limited too: 60 * 120
        // frames, 2 minutes at 60 per second, counted from the start of the test and not from this
        // call.
        const double start = Time::time;
        while (GameManager::Instance->gameState == GameStates::Playing && Time::time - start < gameSeconds &&
               frames < 60 * 120)
            Frames(1);
        return Time::time - start;
    }
    void Frames(int n) {
        engine->RunFrames(n, 1.0 / 60.0);
        frames += n;
    }
    static Vec2 Screen(const Connectable* c) {
        return Camera::main()->WorldToScreenPoint(Vec3(c->position())).xy();
    }
    // Drags the pointer from one knob to the other in six equal steps. A frame runs after the
    // press, each step and the release, so the game sees every stage of the drag.
    void DrawRope(const Connectable* from, const Connectable* to) {
        Vec2 a = Screen(from), b = Screen(to);
        input.PointerMove(a);
        input.PointerDown(a);
        Frames(1);
        for (int i = 1; i <= 6; ++i) {
            input.PointerMove(a + (b - a) * (static_cast<float>(i) / 6.0f));
            Frames(1);
        }
        input.PointerMove(b);
        input.PointerUp(b);
        Frames(1);
    }

    test::TempDir data;
    ScriptedInput input;
    std::unique_ptr<Engine> engine;
    int frames = 0;
};

TEST_P(LevelPlay, TheTipRopesWinIt) {
    StartAtDrawingPhase();
    LevelManager& lm = *LevelManager::Instance;
    ASSERT_FALSE(lm.TipRopes.empty());
    // RopeCount goes down as ropes are made, so the starting number is kept for the message.
    const int allowance = lm.CurrentRopeManager->RopeCount;
    for (const TipRopeInfo& tip : lm.TipRopes) {
        ASSERT_TRUE(tip.StartCon && tip.EndCon);
        DrawRope(tip.StartCon.get(), tip.EndCon.get());
    }
    EXPECT_EQ(lm.CurrentRopeManager->RopeCount, 0) << "of " << allowance << " tip ropes, some were not made";
    PlayOut(60);
    EXPECT_EQ(GameManager::Instance->gameState, GameStates::Win) << GetParam();
}

TEST_P(LevelPlay, UntouchedItIsLostWithinThirtySeconds) {
    StartAtDrawingPhase();
    LevelManager::Instance->PlayingInNormalTime();
    double took = PlayOut(30);
    EXPECT_EQ(GameManager::Instance->gameState, GameStates::Lose) << GetParam() << " after " << took << " s";
}

INSTANTIATE_TEST_SUITE_P(Build, LevelPlay, ::testing::ValuesIn(BuildLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             // Test names may hold only letters, digits and underscores, so
                             // "1-Hang" becomes "1_Hang".
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace knot
