/*
 * Checks the stored preferences and the input layer of the engine. The preference tests start an
 * engine on a temporary directory, so what they see is what was written to or found on disk. The
 * input tests queue events in a script, run frames and ask Input afterwards; NextFrame in the
 * script marks where one frame's events end. Both go through static functions, so the engine and
 * the input source must be in place before these are called.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

TEST(Prefs, SurviveARestartOfTheEngine) {
    test::TempDir dir;
    {
        // The inner scope ends this engine before the second one starts on the same directory.
        Engine engine({.dataDir = dir.path()});
        // An empty string is still a stored value: HasKey must find it after the restart.
        Prefs::SetString("RateMe", "");
        Prefs::SetInt("Quality", 2);
        Prefs::SetFloat("MusicVol", 0.25f);
        Prefs::SetInt("Gone", 1);
        Prefs::DeleteKey("Gone");
    }
    Engine engine({.dataDir = dir.path()});
    EXPECT_TRUE(Prefs::HasKey("RateMe"));
    EXPECT_EQ(Prefs::GetInt("Quality"), 2);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVol"), 0.25f);
    EXPECT_FALSE(Prefs::HasKey("Gone"));
    EXPECT_EQ(Prefs::GetInt("MusicVol", 7), 7) << "a value read as another type gives the default";
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("Quality"));
}

TEST(Prefs, ADamagedFileIsLoggedKeptAsideAndTheStoreStartsEmpty) {
    test::TempDir dir;
    // Cut off in the middle of the object, so it cannot be parsed. The temporary stream closes at
    // the end of the statement, before the engine reads the file.
    std::ofstream(dir.path() / "prefs.json") << "{\"Quality\": 2, ";
    // Must come before the engine, or an error logged while it starts would be missed.
    LogCapture log;
    Engine engine({.dataDir = dir.path()});
    EXPECT_FALSE(Prefs::HasKey("Quality"));
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.Contains((dir.path() / "prefs.json").string()));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.damaged"));
    Prefs::SetInt("Quality", 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.damaged"))
        << "the old file is not overwritten";
}

class InputTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::SetSource(&script);
    }
    ScriptedInput script;
};

TEST_F(InputTest, ButtonDownHeldAndUpLastOneFrameEach) {
    script.PointerDown({10, 20});
    script.NextFrame();
    script.PointerMove({30, 40});
    script.NextFrame();
    script.PointerUp({30, 40});
    struct Seen {
        bool down, held, up;
    };
    std::vector<Seen> seen;
    // Three frames take the queued press, move and release; the fourth has no events and must show
    // nothing.
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        seen.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)});
    }
    EXPECT_TRUE(seen[0].down && seen[0].held && !seen[0].up);
    EXPECT_TRUE(!seen[1].down && seen[1].held && !seen[1].up);
    EXPECT_TRUE(!seen[2].down && !seen[2].held && seen[2].up);
    EXPECT_TRUE(!seen[3].down && !seen[3].held && !seen[3].up);
    EXPECT_EQ(Input::mousePosition(), (Vec2{30, 40}));
}

// A quick drag: the press and the first moves arrive within one frame.
TEST_F(InputTest, APressIsSeenWhereItLandedAndTheMovesAfterItInTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void()> queue;
        Vec2 pressedAt, nextAt;
    };
    const std::vector<Case> cases = {
        {"mouse",
         [&] {
             script.PointerMove({5, 5});
             script.PointerDown({10, 20});
             script.PointerMove({30, 40});
             script.PointerMove({50, 60});
         },
         {10, 20},
         {50, 60}},
        {"finger",
         [&] {
             script.TouchDown(3, {10, 20});
             script.TouchMove(3, {30, 40});
         },
         {10, 20},
         {30, 40}},
    };
    for (const Case& c : cases) {
        // The previous case leaves its button or finger down, so the state is cleared and the
        // source set again before the next.
        Input::Reset();
        Input::SetSource(&script);
        c.queue();
        Frames(1);
        EXPECT_TRUE(Input::GetMouseButtonDown(0)) << c.what;
        EXPECT_EQ(Input::mousePosition(), c.pressedAt) << c.what;
        // The moves that came after the press are applied now; the mouse goes straight to the last
        // of them, (50, 60).
        Frames(1);
        EXPECT_TRUE(Input::GetMouseButton(0) && !Input::GetMouseButtonDown(0)) << c.what;
        EXPECT_EQ(Input::mousePosition(), c.nextAt) << c.what;
    }
    // A tap within one frame is still a press and a release in that frame.
    Input::Reset();
    Input::SetSource(&script);
    script.PointerDown({1, 2});
    script.PointerUp({1, 2});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0) && !Input::GetMouseButton(0));
}

TEST_F(InputTest, TheFirstTouchDrivesThePointerAndEndedTouchesShowForOneFrame) {
    script.TouchDown(7, {100, 100});
    script.TouchDown(8, {300, 300});
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{100, 100}));
    // Finger 8 moves while finger 7 lifts. The ended touch keeps index 0 for this frame, and in
    // the next one finger 8 takes that place.
    script.TouchMove(8, {310, 300});
    script.TouchUp(7, {105, 100});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::mousePosition(), (Vec2{105, 100})) << "the second finger does not steer the pointer";
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, FunctionKeysAnswerOnlyInDeveloperMode) {
    script.KeyDown(KeyCode::F1);
    script.KeyDown(KeyCode::Escape);
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::F1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));

    // Resetting first destroys the old engine; assignment alone would build the new one while the
    // old one still exists.
    engine.reset();
    engine = std::make_unique<Engine>(EngineOptions{.dev = true});
    Input::SetSource(&script);
    // F1 is still down from the first half, so it is released to make the next KeyDown a new
    // press.
    script.KeyUp(KeyCode::F1);
    script.KeyDown(KeyCode::F1);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F1));
}

}  // namespace
}  // namespace knot
