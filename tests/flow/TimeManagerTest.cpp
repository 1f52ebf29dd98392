/*
 * Checks how the time manager moves the game's time scale: jumps, slides over physics steps, holds
 * in real time and the pull-back to a base. The physics step scales with time, so a slide advances
 * about once per 0.02 s of real time however slow the game is. A probe records the scale at each
 * step, which lets tests check single changes and not just end values. The last tests cover the
 * components that start delayed actions and slides.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "flow/LevelManager.h"
#include "flow/TimeManager.h"
#include "rope/RopeManager.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// Records the time scale each physics step sees, after the time manager acted.
struct StepProbe : Component {
    std::vector<float> scales;
    void FixedUpdate() override { scales.push_back(static_cast<float>(Time::timeScale)); }
};

class TimeControl : public test::EngineTest {
  protected:
    // The manager and the probe share one object, with the manager added first so that the probe
    // sees the scale the manager has left. The one frame lets them start before a test body runs.
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = GameObject::Create("Managers");
        manager = go->AddComponent<TimeManager>();
        probe = go->AddComponent<StepProbe>();
        Frames(1);
    }
    TimeManager* manager = nullptr;
    StepProbe* probe = nullptr;
};

TEST_F(TimeControl, StartsInTheMenuTimeWithThePhysicsStepFollowingTheScale) {
    EXPECT_EQ(manager->GetBaseTimeScaleType(), TimeTypes::SlowA);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.3f);
    // 0.3 * 0.02 = 0.006 s of game time per step, which is again 0.02 s of real time.
    EXPECT_NEAR(Time::fixedDeltaTime, 0.3 * 0.02, 1e-9);
    EXPECT_FLOAT_EQ(TimeManager::originalFixedTimeStep, 0.02f);

    manager->SetBaseTime(TimeTypes::Freeze, -1, true);
    EXPECT_EQ(Time::timeScale, 0);
    // At scale 0 the step returns to its full length. A step of zero length would never use up any
    // time.
    EXPECT_FLOAT_EQ(static_cast<float>(Time::fixedDeltaTime), 0.02f);
    std::int64_t steps = engine->physicsSteps();
    Frames(120);
    EXPECT_EQ(engine->physicsSteps(), steps) << "frozen: no steps and so no pull-back either";
}

TEST_F(TimeControl, ATemporarySlowdownHoldsForItsPauseThenReturnsToTheBase) {
    manager->SetBaseTime(TimeTypes::Normal, -1, true);
    probe->scales.clear();
    manager->LerpTime(0.3f, 0.15f, 0.5f);  // 7 steps to the target, an 8th that holds it
    EXPECT_NEAR(Time::timeScale, 1 - 0.7 / 7, 1e-5) << "the first change happens at once";
    Frames(9);
    // Step k sees the k-th change: the launch made the first, each step the next.
    ASSERT_GE(probe->scales.size(), 7u);
    // The drop of 0.7 is split into 7 changes of 0.1: LerpTime makes the first, to 0.9, and index
    // 6 is the one that lands on 0.3. Index 5 is therefore 0.4.
    EXPECT_NEAR(probe->scales[6], 0.3f, 1e-5f) << "the 7th change reaches the target";
    EXPECT_NEAR(probe->scales[5], 1 - 0.7f * 6 / 7, 1e-5f);

    // Held for half a real second, then the pull-back slides to 1 over 0.5 s.
    Frames(23);
    EXPECT_NEAR(Time::timeScale, 0.3, 1e-5);
    EXPECT_TRUE(manager->IsSliding());
    Frames(15);
    EXPECT_GT(Time::timeScale, 0.3 + 1e-3);
    Frames(40);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 1.0f);
}

TEST_F(TimeControl, AZeroLengthSlideIsImmediateAndASecondSlideReplacesTheFirst) {
    manager->LerpTime(0.7f, 0, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.7f);

    manager->SetBaseTime(TimeTypes::Normal, -1, true);
    // Off, or the pull-back to the base of 1 would work against the slides tested here.
    manager->autoLerpToBase = false;
    manager->LerpTime(0.0f, 1.0f, 0);
    Frames(15);  // about a quarter of the way down
    float reached = static_cast<float>(Time::timeScale);
    EXPECT_LT(reached, 0.85f);
    manager->LerpTime(0.5f, 0.1f, 0);
    // 0.1 s is 5 steps, and the first is taken at once, so a fifth of the remaining way is gone.
    // From 0.76 that would give 0.708.
    EXPECT_NEAR(Time::timeScale, reached + (0.5f - reached) / 5, 1e-5)
        << "starts from the scale reached so far";
    Frames(10);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.5f);
}

TEST_F(TimeControl, ABaseChangeWithoutAJumpIsReachedByThePullBack) {
    manager->SetBaseTime(TimeTypes::SuperSlow, -1, true);
    Frames(3);
    // With false as the last argument the scale stays at 0.005 for now, and the 2.5 s become the
    // length of the slide to the new base.
    manager->SetBaseTime(TimeTypes::AlmostFreeze, 2.5f, false);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.005f);
    probe->scales.clear();
    Frames(200);  // 2.5 s of slide is 126 steps; 200 frames hold about 166
    ASSERT_GT(probe->scales.size(), 130u);
    // Just before the slide's end the scale is still above the target, and at index 127 it has
    // arrived. The pair pins down the length of the slide.
    EXPECT_GT(probe->scales[120], 0.0001f);
    EXPECT_FLOAT_EQ(probe->scales[127], 0.0001f);
    EXPECT_NEAR(Time::fixedDeltaTime, 0.0001 * 0.02, 1e-9);
}

TEST_F(TimeControl, TheLastTimeScaleComesBackAtTheEndOfTheFrame) {
    struct Reader : Component {
        float seen = -1;
        void LateUpdate() override { seen = static_cast<float>(Time::timeScale); }
    };
    auto* reader = GameObject::Create("reader")->AddComponent<Reader>();
    manager->SetBaseTime(TimeTypes::Freeze, -1, true);
    manager->autoLerpToBase = false;
    Frames(1);
    // LateUpdate still runs at scale 0, so the reader can witness that the new scale is held back
    // until the frame is done.
    manager->SetTimetoLasttimescale(0.6f);
    Frames(1);
    EXPECT_EQ(reader->seen, 0.0f) << "still frozen while the frame runs";
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.6f);
}

TEST_F(TimeControl, DelayedActionsFireOnceWhenBothClocksHavePassed) {
    auto* go = GameObject::Create("script");
    auto* delayed = go->AddComponent<DelayedAction>();
    int fired = 0;
    delayed->delayedActions.resize(1);
    // At a scale of 0.3, 0.3 s of game time takes 1 s, or 60 frames. After 45 frames 0.225 s have
    // passed, after 75 frames 0.375 s, so the action fires between the two checks.
    delayed->delayedActions[0].DelayScaledTime = 0.3f;  // game time runs at 0.3 in the menu time
    delayed->delayedActions[0].DelayUnScaledTime = 0.5f;
    delayed->delayedActions[0].Action_.AddListener([&] { ++fired; });
    Frames(45);
    EXPECT_EQ(fired, 0) << "0.75 real s: the unscaled delay is over, the game-time one is not";
    Frames(30);
    EXPECT_EQ(fired, 1);
    Frames(60);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimeControl, SlowMotionStuffSlidesAfterItsDelayAndOnceEveryRopeIsDrawn) {
    manager->SetBaseTime(TimeTypes::Normal, -1, true);
    manager->autoLerpToBase = false;
    // A level manager that never wakes: only its rope manager is read.
    GameObject* level = GameObject::Create("level");
    level->SetActive(false);
    auto* lm = level->AddComponent<LevelManager>();
    auto* ropes = GameObject::Create("ropes")->AddComponent<RopeManager>();
    ropes->RopeCount = 1;
    lm->CurrentRopeManager = ropes;
    // Set by hand because the inactive level manager does not wake, and SlowMotionStuff needs it
    // to find the rope manager.
    LevelManager::Instance = lm;
    auto* slow = GameObject::Create("slow")->AddComponent<SlowMotionStuff>();
    slow->lerpAfterDelay = {
        .Active = true, .TimeScale = 0.5f, .Duration = 0, .WaitAfter = 0, .DelayedStartScaled = 0.5f};
    slow->lerpAfterAllRopeConnect = {.Active = true, .TimeScale = 0.2f, .Duration = 0, .WaitAfter = 0};

    Frames(25);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 1.0f) << "0.42 s of game time: not yet";
    Frames(10);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.5f);
    EXPECT_FALSE(slow->lerpAfterAllRopeConnect.AlreadyHappend) << "a rope is still to be drawn";

    ropes->RopeCount = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.2f);
    // Puts the scale back to 1 while RopeCount is still 0 and the delay long over. Both conditions
    // hold, so a slide that could repeat would show within the 30 frames.
    manager->LerpTime(1, 0, 0);
    Frames(30);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 1.0f) << "each slide fires once";
}

}  // namespace
}  // namespace knot
