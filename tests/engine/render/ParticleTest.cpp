#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "support/RenderFixture.h"

namespace knot {
namespace {

using test::RenderTest;

ParticleSystem* MakeSystem(bool active = true) {
    auto* go = GameObject::Create("fx");
    if (!active) go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emissionRate = 0;
    ps->startLifetime = 1;
    ps->loop = false;
    ps->duration = 1;
    return ps;
}

TEST_F(RenderTest, BurstsEmitTheAskedCountScaledByQuality) {
    struct Case {
        const char* level;
        int count;
        int expected;
    };
    const Case cases[] = {
        {"High", 20, 20}, {"Medium", 20, 13}, {"Low", 20, 7}, {"Low", 1, 1}, {"High", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.count);
        QualitySettings::SetQualityLevel(QualitySettings::IndexOf(c.level));
        auto* ps = MakeSystem(false);
        ps->bursts = {{0, c.count}, {0.5f, c.count}};
        ps->gameObject().SetActive(true);  // plays when activated: the time-0 burst is out at once
        EXPECT_EQ(ps->particleCount(), c.expected);
        Frames(36);  // 0.6 s: the second burst has fired, nobody has died yet
        EXPECT_EQ(ps->particleCount(), 2 * c.expected);
        // Activated again, it starts over from the first burst.
        ps->gameObject().SetActive(false);
        EXPECT_EQ(ps->particleCount(), 0);
        ps->gameObject().SetActive(true);
        EXPECT_EQ(ps->particleCount(), c.expected);
        DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(RenderTest, ParticlesLiveTheirLifetimeAndStopEndsEmission) {
    auto* ps = MakeSystem();
    ps->loop = true;
    ps->emissionRate = 60;
    ps->startLifetime = 0.5f;
    Frames(60);
    // A steady state of rate x lifetime.
    EXPECT_NEAR(ps->particleCount(), 30, 2);
    ps->maxParticles = 10;
    ps->Clear();
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 10);

    ps->Stop();
    EXPECT_TRUE(ps->isPlaying());  // the live ones play out
    Frames(31);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    ps->Play();
    ps->Emit(3);
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderTest, ParticlesFlyAlongTheShapeAndFallWithGravity) {
    auto* ps = MakeSystem();
    ps->shapeAngle = 0;
    ps->shapeRotation = -90;  // up turned clockwise: along +x
    ps->startSpeed = 2;
    ps->startSize = 0.5f;
    ps->startColor = ps->startColorMax = Color::Red();
    ps->startLifetime = 5;
    ps->Emit(1);
    Frames(30);
    Bounds b = ps->bounds();
    EXPECT_NEAR(b.center.x, 1.0f, 0.05f);
    EXPECT_NEAR(b.center.y, 0.0f, 0.01f);
    EXPECT_EQ(At(render->Capture(), {1, 0}), (Color32{255, 0, 0, 255}));

    ps->gravityModifier = 1;
    Frames(30);
    EXPECT_LT(ps->bounds().center.y, -0.5f * 9.81f * 0.25f * 0.9f);
}

// Weather: an edge-shaped emitter spreads its particles across its width, a
// prewarmed one starts full, and streaks reach back along the velocity.
TEST_F(RenderTest, EdgeEmittersPrewarmAndStreaks) {
    auto* ps = MakeSystem(false);
    ps->loop = true;
    ps->duration = 2;
    ps->emissionRate = 100;
    ps->startLifetime = 2;
    ps->shapeAngle = 0;
    ps->shapeRotation = 180;  // straight down
    ps->shapeWidth = 6;
    ps->startSpeed = 1;
    ps->startSize = 0.02f;
    ps->prewarm = true;
    ps->gameObject().transform().SetLocalScale({0.5f, 1, 1});  // the edge scales with the object
    ps->gameObject().SetActive(true);
    EXPECT_NEAR(ps->particleCount(), 200, 10) << "a full cycle already played";
    Bounds b = ps->bounds();
    EXPECT_NEAR(b.extents.x, 1.5f, 0.2f);
    EXPECT_NEAR(b.min().y, -2, 0.2f) << "the oldest have fallen for two seconds";

    auto* streak = MakeSystem();
    streak->shapeAngle = 0;
    streak->shapeRotation = -90;  // along +x
    streak->startSpeed = 10;
    streak->startSize = 0.3f;
    streak->startLifetime = 5;
    streak->startColor = streak->startColorMax = Color::Red();
    streak->velocityStretch = 0.2f;  // two units of trail behind the head
    streak->transform().SetPosition({-3, 3, 0});
    streak->Emit(1);
    Frames(30);  // the head is near x = 2
    Bitmap shot = render->Capture();
    EXPECT_LT(At(shot, {1.8f, 3}).g, 120) << "the head";
    EXPECT_LT(At(shot, {1.0f, 3}).g, 220) << "the fading trail";
    EXPECT_EQ(At(shot, {-1.0f, 3}), test::kWhite32) << "nothing further back";
}

}  // namespace
}  // namespace knot
