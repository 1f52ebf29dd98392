/*
 * Tests blasts and fire balls against ropes, loose bodies, other charges and characters. Explode
 * only lights a charge; the blast comes when the following frames run, and then the charge is
 * destroyed. Refs are therefore kept to see whether a charge is gone, because a plain pointer must
 * not be used after that. Gravity is off, so a body's speed after a blast comes from the blast
 * alone, and one test turns it on again to make balls fall.
 */
#include <gtest/gtest.h>

#include "characters/CharacterFixture.h"
#include "characters/Explosive.h"
#include "characters/FireBall.h"
#include "characters/Health.h"
#include "engine/physics/Joint2D.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"
#include "rope/RopeTemplates.h"

namespace knot::test {
namespace {

using namespace CharacterTemplates;

class Explosions : public CharacterWorldTest {
  protected:
    void SetUp() override {
        CharacterWorldTest::SetUp();
        physics().SetGravity({0, 0});
    }
    // Both radii are set alike, so the push on ropes reaches as far as the blast unless a test
    // changes it.
    static Explosive* Bomb(Vec2 at, float radius = 2) {
        Explosive* e = CreateBarrel(at);
        e->radius = radius;
        e->ropePiecesPushExtraRadius = radius;
        return e;
    }
};

// A rope of 15 pieces along y = 0 from -1.5 to 1.5 (piece i at -1.3125 + 0.1875 i);
// a blast of radius 0.44 at x = -0.08 reaches the pieces 4 to 9 and no other.
TEST_F(Explosions, BothCutModesOnARopeWithPiecesFourToNineInTheBlast) {
    for (auto mode : {ExplosionRopeCutTypes::CutAllNearPieces, ExplosionRopeCutTypes::CutOnlyNearestPiece}) {
        // The ropes lie 5 apart, so the second blast cannot touch what is left of the first.
        float y = mode == ExplosionRopeCutTypes::CutAllNearPieces ? 0.0f : 5.0f;
        Connectable* a = RopeTemplates::CreateNail({-1.5f, y});
        Connectable* b = RopeTemplates::CreateNail({1.5f, y});
        Rope* rope = RopeTemplates::RopePrefab().Instantiate();
        ASSERT_TRUE(rope->CreateNewRope(a, b, -1, -1, -1, 0, -1, 0));
        a->Connect(rope, {false});
        b->Connect(rope, {false});
        ASSERT_EQ(rope->ropePieces.size(), 15u);
        // Copied before the blast, as the rope's own list may change when it is cut and the
        // numbers would no longer fit.
        std::vector<Ref<RopePiece>> pieces = rope->ropePieces;
        // A bare charge: a barrel's own body would shove the pieces before the blast.
        GameObject* charge = GameObject::Create("charge");
        // Just off the middle between two pieces: piece 7 at 0 is 0.08 away and piece 6 at -0.1875
        // is 0.1075, so there is one nearest. Piece 4 has its centre 0.4825 away, beyond the
        // radius, and is reached only by its near end.
        charge->transform().SetPosition({-0.08f, y, 0});
        auto* bomb = charge->AddComponent<Explosive>();
        bomb->radius = 0.44f;
        bomb->ropePiecesPushExtraRadius = 0.1f;
        bomb->ropeCutType = mode;
        bomb->Explode(0);
        Frames(1);
        std::vector<int> gone;
        for (int i = 0; i < 15; ++i)
            if (!pieces[i] || !pieces[i]->ParentRope) gone.push_back(i);
        if (mode == ExplosionRopeCutTypes::CutAllNearPieces)
            EXPECT_EQ(gone, (std::vector<int>{4, 5, 6, 7, 8, 9}));
        else
            EXPECT_EQ(gone, (std::vector<int>{7})) << "only the piece nearest the centre";
    }
}

TEST_F(Explosions, ThrowSpeedFallsFromFourteenAtTheCentreToSixAtTheRim) {
    // With a radius of 2 these values follow 20 x (1 - distance / 2), held between 6 and 14. At
    // 1.2 that gives 8; at 0.1 it would give 19 and is cut to 14; at 1.6 it would give 4 and is
    // raised to 6.
    struct Case {
        float distance, speed;
    } cases[] = {{0.1f, 14}, {0.6f, 14}, {1.0f, 10}, {1.2f, 8}, {1.6f, 6}, {1.9f, 6}};
    Explosive* bomb = Bomb({0, 0});
    std::vector<Rigidbody2D*> balls;
    for (int i = 0; i < 6; ++i) {
        // Spread 60 degrees apart, so that no ball lies in the path of another.
        float angle = static_cast<float>(i) * 60 * kDeg2Rad;
        Vec2 dir{std::cos(angle), std::sin(angle)};
        balls.push_back(Ball("ball", dir * cases[i].distance, RigidbodyType2D::Dynamic, 0.05f));
    }
    bomb->Explode(0);
    Frames(1);
    for (int i = 0; i < 6; ++i) {
        Vec2 v = balls[i]->velocity();
        EXPECT_NEAR(v.magnitude(), cases[i].speed, 1e-3f) << "at " << cases[i].distance;
        EXPECT_GT(Vec2::Dot(v, balls[i]->position()), 0) << "away from the centre";
    }
}

TEST_F(Explosions, StaticBodiesDieWithoutMovingAndKinematicOnesAreLeftAlone) {
    // All three are 0.5 from the centre, well inside the radius of 2, so only the body type can
    // make the difference.
    Rigidbody2D* post = Ball("post", {0.5f, 0}, RigidbodyType2D::Static);
    Rigidbody2D* lift = Ball("lift", {-0.5f, 0}, RigidbodyType2D::Kinematic);
    Rigidbody2D* free = Ball("free", {0, 0.5f});
    auto* postHealth = post->gameObject().AddComponent<Health>();
    auto* liftHealth = lift->gameObject().AddComponent<Health>();
    auto* freeHealth = free->gameObject().AddComponent<Health>();
    Bomb({0, 0})->Explode(0);
    Frames(1);
    EXPECT_FALSE(postHealth->isAlive);
    EXPECT_EQ(post->velocity(), Vec2{});
    EXPECT_TRUE(liftHealth->isAlive);
    EXPECT_EQ(lift->velocity(), Vec2{});
    EXPECT_FALSE(freeHealth->isAlive);
}

TEST_F(Explosions, AChainGoesOffAfterItsFuseAndNeverTwice) {
    Explosive* first = Bomb({0, 0});
    Explosive* second = Bomb({1.2f, 0});
    Ref<Explosive> firstRef = first, secondRef = second;
    first->Explode(0);
    Frames(1, 0.01);
    EXPECT_FALSE(firstRef) << "the first is gone after its blast";
    ASSERT_TRUE(secondRef);
    // IsExploded is true from the moment a charge is lit, while the object lives on until its fuse
    // has burnt down.
    EXPECT_TRUE(second->IsExploded()) << "lit by the first";
    // If this call counted, its fuse of 0 would set the charge off in the next frame, and the
    // check below would find it gone.
    second->Explode(0);  // a second light does nothing
    Frames(1, 0.01);
    EXPECT_TRUE(secondRef) << "its fuse of 0.02 s is still burning";
    Frames(2, 0.01);
    EXPECT_FALSE(secondRef);
    GameObject* flash = GameObject::Find("Explosion");
    EXPECT_TRUE(flash) << "the blast effects stay behind";
}

TEST_F(Explosions, AContactSetsItOffUnlessTheBodyIsListed) {
    // The balls have to fall onto the barrels to touch them, so this test needs gravity.
    physics().SetGravity({0, -9.81f});
    Explosive* safe = Bomb({0, 0});
    safe->timeSlowOnExplosion = false;
    Rigidbody2D* friendBall = Ball("friend", {0, 0.8f});
    safe->noExplosionOnCollisionWithThese = {&friendBall->transform()};
    Explosive* armed = Bomb({5, 0});
    Ball("rock", {5, 0.8f});
    // Fixed in place, since the barrels would otherwise fall along with the balls.
    for (Explosive* e : {safe, armed})
        e->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    Ref<Explosive> armedRef = armed;
    Steps(30);
    EXPECT_FALSE(safe->IsExploded());
    EXPECT_FALSE(armedRef) << "went off and is gone";
}

TEST_F(Explosions, ABlastKillsACharacterAndMayTearItsLimbs) {
    // He is 1.1 from the bomb, inside its radius of 2. With a chance of 1 for each part, a limb
    // that stays on does so by rule and not by luck.
    CharacterC* boy = Boy({0.6f, 0});
    for (auto& p : boy->Ragdoll_->BodyParts)
        p->seperationChance = 1;
    DeathInfo seen;
    boy->Health_->OnDie.AddListener([&](DeathInfo di) { seen = di; });
    Explosive* bomb = Bomb({-0.5f, 0});
    bomb->Explode(0);
    Frames(1);
    EXPECT_FALSE(boy->IsAlive());
    EXPECT_EQ(seen.DeathType, DeathTypes::Explosion);
    EXPECT_TRUE(seen.RagdollPart_);
    EXPECT_FALSE(Limb(boy, "LowerArmLeft")->HingeJoint->enabled()) << "came off";
    EXPECT_TRUE(Limb(boy, "Chest")->HingeJoint->enabled()) << "the trunk holds";
}

TEST_F(Explosions, FireballsKillOnlyCharactersToBeSavedAndFlyOn) {
    CharacterC* demon = CreateCharacter({Look::Demon, {2, 0}});
    CharacterC* boy = Boy({4, 0});
    CharacterC* girl = CreateCharacter({Look::Girl, {6, 0}});
    FireBall* ball = FireBallPrefab().Instantiate(Vec3{0, 0.4f, 0});
    // Flies along y = 0.4 through all three characters. At 0.7 per step it passes the girl at 6 in
    // the ninth step and is at 9.8 after 14, so neither the demon nor a kill has stopped it.
    ball->Shoot({3, 0});
    FireBall* idle = FireBallPrefab().Instantiate(Vec3{0, -3, 0});
    idle->Shoot({0, 0});
    Steps(14);
    EXPECT_TRUE(demon->IsAlive());
    EXPECT_FALSE(boy->IsAlive());
    EXPECT_FALSE(girl->IsAlive());
    EXPECT_NEAR(ball->transform().position().x, 14 * 0.7f, 1e-3f) << "it flies on";
    EXPECT_EQ(idle->transform().position().xy(), (Vec2{0, -3})) << "no direction, no flight";
}

}  // namespace
}  // namespace knot::test
