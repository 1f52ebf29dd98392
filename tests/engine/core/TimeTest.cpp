#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

class Clocks : public test::EngineTest {};

// With the step length following the time scale, physics runs 50 steps per
// real second at any scale, which is what lets step counts measure real time.
TEST_F(Clocks, PhysicsRunsFiftyStepsPerRealSecondAtEveryScale) {
    for (double scale : {1.0, 0.3, 0.005, 0.0001}) {
        SCOPED_TRACE(scale);
        Time::timeScale = scale;
        Time::fixedDeltaTime = scale * 0.02;
        std::int64_t before = engine->physicsSteps();
        Frames(600);  // 10 s of 1/60 s frames
        EXPECT_NEAR(static_cast<double>(engine->physicsSteps() - before), 500.0, 1.0);
    }
    Time::timeScale = 0;
    Time::fixedDeltaTime = 0;
    std::int64_t before = engine->physicsSteps();
    Frames(600);
    EXPECT_EQ(engine->physicsSteps(), before);

    // Frozen by a Start after a long frame's advance, the step length kept as
    // the time control keeps it: the steps that frame owes do not run either.
    struct Freezer : Component {
        void Start() override { Time::timeScale = 0; }
    };
    Time::timeScale = 1;
    Time::fixedDeltaTime = 0.02;
    GameObject::Create("freezer")->AddComponent<Freezer>();
    before = engine->physicsSteps();
    Frames(1, 0.1);
    Frames(60);
    EXPECT_EQ(engine->physicsSteps(), before);
}

TEST_F(Clocks, GameTimeFollowsTheScaleAndTheOtherClocksDoNot) {
    Time::timeScale = 0.5;
    Frames(60);
    EXPECT_NEAR(Time::time, 0.5, 1e-9);
    EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-9);
    EXPECT_NEAR(Time::deltaTime, 0.5 / 60, 1e-12);
    engine->AdvanceRealtime(5);  // the app sat in the background
    EXPECT_NEAR(Time::realtimeSinceStartup, 6.0, 1e-9);
    EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-9);
    EXPECT_EQ(Time::frameCount, 60);
}

TEST_F(Clocks, InsideFixedUpdateTheClocksReadTheStep) {
    struct Probe : Component {
        double dt = -1, t = -1;
        void FixedUpdate() override {
            dt = Time::deltaTime;
            t = Time::time;
        }
    };
    auto* p = GameObject::Create("p")->AddComponent<Probe>();
    Frames(3);
    EXPECT_DOUBLE_EQ(p->dt, 0.02);
    EXPECT_NEAR(p->t, 0.04, 1e-12);
    EXPECT_NEAR(Time::time, 0.05, 1e-12);
}

TEST_F(Clocks, ALongHitchIsCappedAndANegativeScaleIsRefused) {
    Frames(1, 5.0);
    EXPECT_NEAR(Time::time, Time::maximumDeltaTime, 1e-12);
    EXPECT_EQ(engine->physicsSteps(), 16);
    Time::timeScale = -1;
    Frames(1);
    EXPECT_EQ(Time::timeScale, 0);
}

}  // namespace
}  // namespace knot
