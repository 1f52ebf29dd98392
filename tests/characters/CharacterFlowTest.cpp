/*
 * Checks what characters do inside a running level: how a death slows time or loses the level, the
 * demon's volley after a loss, blood from the level's pool, a log line and where faces look. The
 * fixture starts the level, then each test adds its own characters. Deaths go in through Health_,
 * and their results are read from the game and time managers, some at once and some after a few
 * frames. Shots are counted by giving the demon a prefab whose lambda runs for each fire ball
 * made.
 */
#include <gtest/gtest.h>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/FaceManager.h"
#include "characters/FireBall.h"
#include "characters/ObjectPool.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gui/Text.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "flow/FlowFixture.h"
#include "util/Utility.h"

namespace knot::test {
namespace {

using namespace CharacterTemplates;

// Real characters in a level played through the game flow.
class CharacterFlow : public FlowTest {
  protected:
    void SetUp() override {
        // Set before the level is started, so that time runs at Normal until a test or a death
        // changes it.
        setups["1-First"].autoTimeSlow = false;
        FlowTest::SetUp();
        StartPlaying();
        Frames(2);
    }
    static CharacterC* Make(Look look, Vec2 at) {
        CharacterC* c = CreateCharacter({look, at});
        c->Ragdoll_->SetRigidSimulate(false);  // they stay where they are put
        return c;
    }
    // Names no limb, so there is no wound for blood to come from. The blood test builds its own
    // DeathInfo for that reason.
    static void Kill(CharacterC* c) { c->Health_->Die({DeathTypes::Cut, nullptr, {}, nullptr}); }
};

TEST_F(CharacterFlow, ABadGuysDeathSlowsTimeOnlyFromNormalAndLosesNothing) {
    CharacterC* demon = Make(Look::Demon, {0, 0});
    CharacterC* boy = Make(Look::Boy, {3, 0});
    ASSERT_EQ(tm().GetBaseTimeScaleType(), TimeTypes::Normal);
    Kill(demon);
    EXPECT_EQ(gm().GameState(), GameStates::Playing);
    EXPECT_TRUE(tm().IsSliding());
    // Ten frames are enough for the slide to bring the scale down to 0.3.
    for (int i = 0; i < 10; ++i)
        Frames(1);
    EXPECT_NEAR(Time::timeScale, 0.3, 0.01);

    CharacterC* second = Make(Look::Demon, {-3, 0});
    // Leaves Normal before the second demon dies; the same kind of death must now start no slide.
    tm().SetBaseTime(TimeTypes::SlowA, -1, true);
    Kill(second);
    EXPECT_FALSE(tm().IsSliding()) << "already slowed: no slide";

    Kill(boy);
    EXPECT_EQ(gm().GameState(), GameStates::Lose) << "a death to be saved loses at once";
    EXPECT_EQ(boy->faceManager->Expresion, FaceExp::Dead);
}

TEST_F(CharacterFlow, ALostLevelMakesTheBadGuyShootTenTimesAtTheNearestSurvivor) {
    CharacterC* demon = Make(Look::Demon, {0, 0});
    CharacterC* near = Make(Look::Boy, {2, 0});
    CharacterC* far = Make(Look::Girl, {5, 0});
    // The dead boy stands closest, 1 away against 2 and 5, so a choice by distance alone would
    // pick him. The demon has to skip him and take the boy at 2.
    CharacterC* dead = Make(Look::Boy, {1, 0});
    Kill(dead);  // loses the level; the volley starts in the next frame
    // Slowed, the volley is paced by physics steps, which run at the same rate
    // at any time scale; the level's reset comes 4 s of real time after the
    // loss at the latest and takes everyone with it, so the girl is looked at
    // as the last shot leaves.
    tm().SetBaseTime(TimeTypes::SlowA, -1, true);
    // Both points are noted before any shot, as the expected aim is their difference.
    Vec2 pelvis = near->Ragdoll_->Pelvis->transform().position().xy();
    Vec2 mouth = demon->mouth->position().xy();
    int shots = 0;
    bool farAliveAtLastShot = false;
    Vec2 aim;
    // Runs once per shot and so doubles as the counter. It holds the test's locals by reference,
    // which is fine only while the volley is played inside this test.
    demon->fireballPrefab = Prefab<FireBall>([&] {
        if (++shots == 10) farAliveAtLastShot = far->IsAlive();
        return GameObject::Create("Shot")->AddComponent<FireBall>();
    });
    Frames(1);
    EXPECT_EQ(demon->faceManager->LookAtThisTargetPlease.get(), near->EyeTarget_.get());
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        // Reads the direction while the first ball is the only one made. A zero aim means it has
        // not been read yet.
        if (shots == 1 && aim == Vec2{})
            for (FireBall* b : FindObjectsOfType<FireBall>())
                aim = b->dir;
    }
    EXPECT_EQ(shots, 10);
    EXPECT_NEAR(aim.x, (pelvis - mouth).x, 1e-3f) << "straight at the pelvis, not normalised";
    EXPECT_NEAR(aim.y, (pelvis - mouth).y, 1e-3f);
    EXPECT_TRUE(farAliveAtLastShot);
}

TEST_F(CharacterFlow, TheVolleyStopsAfterTheShotThatFindsItsTargetDead) {
    CharacterC* demon = Make(Look::Demon, {0, 0});
    CharacterC* boy = Make(Look::Boy, {2, 0});
    CharacterC* early = Make(Look::Demon, {-2, 0});
    int shots = 0, earlyShots = 0;
    demon->fireballPrefab = Prefab<FireBall>([&] {
        // The target dies while the second shot is being made. That shot still counts, and the
        // check after it ends the volley at 2 instead of 10.
        if (++shots == 2) Kill(boy);
        return GameObject::Create("Shot")->AddComponent<FireBall>();
    });
    early->fireballPrefab = Prefab<FireBall>([&] {
        ++earlyShots;
        return GameObject::Create("Shot")->AddComponent<FireBall>();
    });
    // A demon's death does not lose the level, so the loss has to be called for separately below.
    // By then this one is dead and must not fire at all.
    Kill(early);  // dies before the level is lost
    gm().Lose();
    tm().SetBaseTime(TimeTypes::SlowA, -1, true);
    for (int i = 0; i < 300; ++i)
        Frames(1);
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(earlyShots, 0);
}

TEST_F(CharacterFlow, AVolleyWithNobodyToAimAtDoesNothing) {
    CharacterC* demon = Make(Look::Demon, {0, 0});
    int shots = 0;
    demon->fireballPrefab = Prefab<FireBall>([&] {
        ++shots;
        return GameObject::Create("Shot")->AddComponent<FireBall>();
    });
    // No boy or girl has been made here, so the demon finds no target among the characters.
    gm().Lose();
    tm().SetBaseTime(TimeTypes::SlowA, -1, true);  // keeps the level's reset away
    for (int i = 0; i < 60; ++i)
        Frames(1);
    EXPECT_EQ(shots, 0);
    EXPECT_FALSE(demon->onetime) << "and does not try again";
}

TEST_F(CharacterFlow, BloodComesFromTheLevelsPoolAndWithoutOneTheDeathGoesOn) {
    CharacterC* boy = Make(Look::Boy, {0, 0});
    RagdollPart* chest = nullptr;
    for (auto& p : boy->Ragdoll_->BodyParts)
        if (p->gameObject().name == "Chest") chest = p.get();
    ASSERT_TRUE(chest);
    CharacterC* other = Make(Look::Girl, {3, 0});
    // A bleeding kind of death with a limb given, here the boy's chest, leaves the missing pool as
    // the only reason for no blood.
    other->Health_->Die({DeathTypes::Cut, nullptr, {3, 0.3f}, chest});
    EXPECT_FALSE(other->IsAlive()) << "no pool: no blood, the death goes on";
    for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>(true))
        EXPECT_NE(ps->gameObject().name, "Blood");

    ObjectPool* pool = CreateBloodPool(nullptr, 1);
    level()->ObjectPoolBlood = pool;
    // Remembered now, because the death takes this single object out of the pool and it could not
    // be found there afterwards.
    GameObject* stock = pool->pool.front().get();
    boy->Health_->Die({DeathTypes::Implaing, nullptr, {0.1f, 0.5f}, chest});
    EXPECT_TRUE(pool->pool.empty());
    EXPECT_TRUE(stock->activeSelf()) << "placed and playing";
    EXPECT_EQ(stock->transform().parent(), &chest->transform());
    EXPECT_NEAR(stock->transform().position().y, 0.5f, 1e-4f);
    // Sprays away from the chest's centre (0, 0.33): up, so the cone turns by about 0 degrees.
    auto* ps = stock->GetComponent<ParticleSystem>();
    // The cone's own turn and the object's rotation are added, since the blood hangs from the
    // chest and only their sum gives the direction in the world.
    EXPECT_NEAR(ps->shapeRotation + stock->transform().rotationZ(),
                Utility::GetAngelBetweenTwoPoint({0, 0.33f}, {0.1f, 0.5f}) - 90, 1e-3f);
}

TEST_F(CharacterFlow, TheDiagnosticLineIsWrittenOnceAfter350Steps) {
    auto* log = GameObject::Create("Log")->AddComponent<Text>();
    gm().LogText = log;
    CharacterC* boy = Make(Look::Boy, {0, 0});
    boy->showLog = true;
    // Waits on the character's own step counter, which the line is tied to, and not on a number of
    // frames.
    while (boy->physicFrameCount < 349)
        Frames(1);
    EXPECT_EQ(log->text, "");
    while (boy->physicFrameCount < 400)
        Frames(1);
    // rfind from position 0 tests for a prefix, so the time that follows may be anything. The
    // counter has reached 400 by now, and a line written again later would show a higher number
    // than 350.
    EXPECT_EQ(log->text.rfind(" | physicFrameCount:350 | time:", 0), 0u) << log->text;
    EXPECT_FALSE(boy->f);
}

TEST_F(CharacterFlow, AfterTheEndFacesRestUnlessToldWhereToLook) {
    // Simulated, so that their eye targets are there to be found; a few frames of falling do no harm.
    CharacterC* boy = CreateCharacter({Look::Boy, {0, 0}});
    CharacterC* demon = CreateCharacter({Look::Demon, {2, 0}});
    // Only the demon is told where to look; the boy picks his target himself, so the two cases can
    // be compared after the loss.
    demon->faceManager->LookAtThisTargetPlease = boy->EyeTarget_;
    Frames(5);
    FaceManager* face = boy->faceManager.get();
    // Without a gaze before the loss, the empty target checked below would prove nothing.
    ASSERT_EQ(face->eyesTarget.get(), demon->EyeTarget_.get()) << "the demon is the more important sight";
    gm().Lose();
    tm().SetBaseTime(TimeTypes::SlowA, -1, true);
    Frames(2);
    EXPECT_FALSE(face->eyesTarget);
    EXPECT_EQ(face->leftPupil->localPosition(), face->originalLefPupilLocalPos);
    EXPECT_EQ(demon->faceManager->eyesTarget.get(), boy->EyeTarget_.get()) << "an ordered gaze goes on";
}

}  // namespace
}  // namespace knot::test
