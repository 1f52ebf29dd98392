/*
 * Checks the small helpers that watch or limit a running game: a frame counter, timed destruction,
 * a scene that replays the start of a level, and the hiding of developer objects. Time is driven
 * by hand, through played frames of 1/60 second, a replaced wall clock and Time::timeScale, so the
 * expected numbers are exact. The last test needs differently configured engines and therefore
 * builds its own instead of using the fixture.
 */
#include "util/Diagnostics.h"

#include <gtest/gtest.h>

#include "content/DevDirector.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "flow/GameManager.h"
#include "flow/TimeManager.h"
#include "support/EngineFixture.h"
#include "util/TimeTest.h"

namespace knot {
namespace {

class Diagnostics : public test::EngineTest {};

TEST_F(Diagnostics, FrameCounterChangesOnlyWhenTheWallClockSecondDoes) {
    int second = 10;
    // The counter asks this replaceable function for the second, so the test decides when a second
    // ends, however long the frames really take.
    RealFrameRateCls::wallClockSecond = [&] { return second; };
    auto* go = GameObject::Create("fps");
    auto* text = go->AddComponent<Text>();
    auto* fps = go->AddComponent<RealFrameRateCls>();
    fps->framerateText = text;
    EXPECT_EQ(RealFrameRateCls::Instance.get(), fps);
    Frames(20);
    EXPECT_EQ(text->text, "FPS:0");
    second = 11;
    // The frame that sees the new second is counted as well: 20 + 1 = 21. The count then starts
    // again, so 59 + 1 gives 60 below.
    Frames(1);
    EXPECT_EQ(text->text, "FPS:21") << "the first value covers the partial second";
    Frames(59);
    EXPECT_EQ(text->text, "FPS:21");
    second = 12;
    Frames(1);
    EXPECT_EQ(text->text, "FPS:60");
}

TEST_F(Diagnostics, DieAfterDelayFollowsItsClock) {
    auto make = [](float life, bool scaled) {
        auto* go = GameObject::Create("temp");
        auto* d = go->AddComponent<DieAfterDelay>();
        d->LifeTime = life;
        d->timeScale = scaled;
        return Ref<GameObject>(go);
    };
    // A negative lifetime means the object is never removed.
    Ref<GameObject> never = make(-1, true);
    Ref<GameObject> scaled = make(1, true);
    Ref<GameObject> unscaled = make(1, false);
    Time::timeScale = 0.5;
    Frames(70);  // a little over one real second
    EXPECT_TRUE(never);
    EXPECT_TRUE(scaled) << "half speed: only half a game second has passed";
    EXPECT_FALSE(unscaled);
    // 130 frames in all are about 2.17 real seconds, or 1.08 game seconds at half speed, just past
    // the lifetime of 1.
    Frames(60);
    EXPECT_FALSE(scaled);
    Time::timeScale = 0;
    Ref<GameObject> frozen = make(0.1f, true);
    Frames(300);
    EXPECT_TRUE(frozen) << "game time stands still at scale 0";
    EXPECT_TRUE(never);
}

TEST_F(Diagnostics, TheTimeTestSceneReplaysTheLevelStartStepByStepAndStartsOver) {
    engine->sceneManager().SetBuildList({{"content/scenes/TimeTest.json", BuildTimeTestScene}});
    engine->sceneManager().LoadScene("TimeTest");
    LogCapture log;
    Frames(1);
    ASSERT_EQ(FindObjectsOfType<test1>().size(), 1u);
    // Held by a Ref because the scene reloads itself at the end of the run. The loop has to notice
    // when the object is gone before it reads from it.
    Ref<test1> run = FindObjectsOfType<test1>()[0];
    // At most one physics step a frame, so the count read after a frame is the step that acted.
    int slide = -1, drawing = -1, freeze = -1;
    // The limit of 1000 frames turns a run that never finishes into failed expectations instead of
    // a hang. Each marker keeps the first step at which its condition was seen, and -1 stands for
    // not seen.
    for (int frame = 0; run && run->f && frame < 1000; ++frame) {
        Frames(1);
        if (!run) break;
        if (slide < 0 && run->happened1) slide = run->physicFrameCount;
        if (drawing < 0 && run->LevelState == LevelStates::PlayingSuperSlowTime)
            drawing = run->physicFrameCount;
        if (freeze < 0 && run->happened2) freeze = run->physicFrameCount;
    }
    // These are the run's own physics step counts, not frames of the loop above.
    EXPECT_EQ(slide, 32);
    EXPECT_EQ(drawing, 69);
    EXPECT_EQ(freeze, 244);
    EXPECT_TRUE(log.Contains(" | physicFrameCount:250 | time:"));
    EXPECT_EQ(TimeManager::Instance->GetBaseTimeScaleType(), TimeTypes::AlmostFreeze);
    Frames(2);
    auto again = FindObjectsOfType<test1>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0], run.get()) << "the scene is loaded again";
    EXPECT_EQ(again[0]->physicFrameCount, 0);
}

TEST(HideIfNotEditorTest, DeveloperObjectsExistOnlyInTheEditorAndCreativeBuilds) {
    struct Case {
        bool dev, creative, visible;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dev " << c.dev << " creative " << c.creative);
        // Each case gets a fresh engine that ends with the loop body, so no object or setting
        // reaches the next case.
        Engine engine({.dev = c.dev});
        // The flag is set before the aid exists, so it is in place when HideIfNotEditor decides
        // during the first frame.
        GameObject::Create("GameManager")->AddComponent<GameManager>()->CreativeVersion = c.creative;
        auto* aid = GameObject::Create("dev aid");
        aid->AddComponent<HideIfNotEditor>();
        engine.RunFrames(1);
        EXPECT_EQ(aid->activeSelf(), c.visible);
    }
}

}  // namespace
}  // namespace knot
