/*
 * Tests characters in a bare physics world, without a level or game flow. Deaths are handed
 * straight to Health_, with a blood prefab that counts or names what it makes; limbs, hands, poses
 * and the blood pool are driven through their own methods and read back. Where a rule holds only
 * the first time or up to a limit, the call is repeated to show that the rest has no effect. The
 * last test ties ragdolls to nails with real ropes and checks that the hinges hold.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/SoundManager.h"
#include "characters/CharacterFixture.h"
#include "characters/FaceManager.h"
#include "characters/Health.h"
#include "characters/ObjectPool.h"
#include "engine/physics/Joint2D.h"
#include "engine/render/ParticleSystem.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopeTemplates.h"

namespace knot::test {
namespace {

class Characters : public CharacterWorldTest {};

// Counts by the object's name, because limbs may carry particle systems of their own that must not
// be mixed in.
int CountNamed(const std::string& name) {
    int n = 0;
    for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>(true))
        if (ps->gameObject().name == name) ++n;
    return n;
}

TEST_F(Characters, OnlyTheFirstDeathIsReportedAndBloodStopsAtFive) {
    CharacterC* boy = Boy({0, 0});
    Health* health = boy->Health_.get();
    health->useThisUniqueBloodPrefab = Prefab<ParticleSystem>(
        [] { return GameObject::Create("UniqueBlood")->AddComponent<ParticleSystem>(); });
    int deaths = 0;
    health->OnDie.AddListener([&](DeathInfo) { ++deaths; });
    RagdollPart* chest = Limb(boy, "Chest");
    // Seven deaths go past both limits: one is reported, five bleed, and the last two leave
    // nothing.
    for (int i = 0; i < 7; ++i)
        health->Die({DeathTypes::Implaing, nullptr, {0.1f, 0.4f}, chest});
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(boy->IsAlive());
    EXPECT_EQ(boy->faceManager->Expresion, FaceExp::Dead);
    EXPECT_EQ(CountNamed("UniqueBlood"), 5);
    // Relies on the search listing a blood object last. All five were made at the same wound, so
    // it does not matter which of them it is.
    ParticleSystem* blood = FindObjectsOfType<ParticleSystem>(true).back();
    EXPECT_EQ(&blood->transform().parent()->gameObject(), &chest->gameObject())
        << "the blood sits on the wound";
    EXPECT_NEAR(blood->transform().position().x, 0.1f, 1e-4f);
    EXPECT_EQ(blood->startColor, health->bloodColor);
}

TEST_F(Characters, WhichDeathsBleed) {
    // The first four kinds are tried with a limb and explosion also without one, so a missing
    // wound is seen apart from a kind that does not bleed.
    struct Case {
        DeathTypes type;
        bool limb;
        bool bleeds;
    } cases[] = {{DeathTypes::Implaing, true, true},     {DeathTypes::Cut, true, true},
                 {DeathTypes::Explosion, true, true},    {DeathTypes::Burning, true, false},
                 {DeathTypes::OutOfScreen, true, false}, {DeathTypes::Explosion, false, false}};
    for (const Case& c : cases) {
        // Each case needs a new boy, since a second death of the same one would no longer be
        // reported and would add to his blood count.
        CharacterC* boy = Boy({0, 0});
        Health* h = boy->Health_.get();
        int made = 0;
        h->useThisUniqueBloodPrefab = Prefab<ParticleSystem>([&] {
            ++made;
            return GameObject::Create("b")->AddComponent<ParticleSystem>();
        });
        h->Die({c.type, nullptr, {}, c.limb ? Limb(boy, "Head") : nullptr});
        EXPECT_EQ(made, c.bleeds ? 1 : 0) << static_cast<int>(c.type) << " limb " << c.limb;
        EXPECT_FALSE(h->isAlive) << "the death goes on either way";
        EXPECT_EQ(h->currentBloodParticle, 1) << "counted even when nothing shows";
        // Removed at once, as the next boy is built on the same spot.
        DestroyImmediate(&boy->gameObject());
    }
}

TEST_F(Characters, BurningPlaysTheBurnSoundsOfTheRightVoice) {
    // Has to exist before the death, as the sounds are read from its history.
    auto* sm = GameObject::Create("Sound")->AddComponent<SoundManager>();
    CharacterC* girl = CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Girl, {0, 0}});
    girl->Health_->Die({DeathTypes::Burning, nullptr, {}, Limb(girl, "Chest")});
    std::vector<SoundTypes> heard;
    for (auto& h : sm->spHistory)
        heard.push_back(h.SoundType);
    // Comparing whole lists also fixes the order, the fire first and the voice second, and rules
    // out further sounds.
    EXPECT_EQ(heard,
              (std::vector<SoundTypes>{SoundTypes::FireBallImpact, SoundTypes::RagdollPartGirlImpact}));
}

TEST_F(Characters, ImpalingOrGluingMakesEveryLimbTenTimesHeavierAtLeastFour) {
    for (bool glue : {false, true}) {
        CharacterC* boy = Boy({0, 0});
        // An arm and the chest cover both sides of the lower limit: 0.3 x 10 = 3 is raised to 4,
        // while 1 x 10 = 10 stays as it is.
        Rigidbody2D* arm = Limb(boy, "UpperArmLeft")->ThisRigid.get();
        Rigidbody2D* chest = Limb(boy, "Chest")->ThisRigid.get();
        ASSERT_FLOAT_EQ(arm->mass(), 0.3f);
        ASSERT_FLOAT_EQ(chest->mass(), 1);
        if (glue)
            boy->OnStuckToGlue();
        else
            boy->OnImpaled(nullptr);
        EXPECT_FLOAT_EQ(arm->mass(), 4) << "0.3 x 10 is raised to 4";
        EXPECT_FLOAT_EQ(chest->mass(), 10);
        // A mass that neither rule would give. If the second call counted, the chest would go from
        // 2 to 20.
        chest->SetMass(2);
        if (glue)
            boy->OnStuckToGlue();
        else
            boy->OnImpaled(nullptr);
        EXPECT_FLOAT_EQ(chest->mass(), 2) << "only the first time counts";
        EXPECT_EQ(boy->Ragdoll_->BodyRigids.size(), 11u);
    }
}

TEST_F(Characters, LimbsComeOffUnlessImpaled) {
    for (bool impaled : {false, true}) {
        CharacterC* boy = Boy({0, 0});
        if (impaled) boy->OnImpaled(nullptr);
        RagdollPart* shin = Limb(boy, "LowerLegLeft");
        // A chance of 1 always separates and 0 never does, which takes luck out of the test.
        shin->seperationChance = 1;
        shin->SeparateJoint();
        EXPECT_TRUE(shin->isseparated);
        // The limb is marked as separated in both cases, but after impaling its hinge stays
        // enabled, so it keeps hanging on the body.
        EXPECT_EQ(shin->HingeJoint->enabled(), impaled);
        EXPECT_TRUE(shin->SeveredBlood->gameObject().activeSelf()) << "it bleeds either way";
        RagdollPart* pelvis = Limb(boy, "Pelvis");
        pelvis->seperationChance = 1;
        pelvis->SeparateJoint();
        EXPECT_FALSE(pelvis->isseparated) << "the pelvis cannot come off";
    }
    CharacterC* lucky = Boy({3, 0});
    RagdollPart* arm = Limb(lucky, "UpperArmRight");
    arm->seperationChance = 0;
    arm->SeparateJoint();
    EXPECT_FALSE(arm->isseparated);
}

TEST_F(Characters, FreeHandsOfferTheirKnobsAndHoldingHandsShowTheirObject) {
    // The flags stand for the left and the right hand: left free, right holding. One character
    // thus shows both states.
    CharacterC* c =
        CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Girl, {0, 0}, true, false});
    // activeInHierarchy also takes the parents into account, so a knob under a switched-off object
    // does not count as offered.
    EXPECT_TRUE(c->leftcon->gameObject().activeInHierarchy());
    EXPECT_TRUE(c->leftOpenHand->activeSelf());
    EXPECT_FALSE(c->leftObjInHand->activeSelf());
    EXPECT_FALSE(c->rightcon->gameObject().activeInHierarchy()) << "never offered for drawing";
    EXPECT_TRUE(c->rightCloseHand->activeSelf());
    EXPECT_TRUE(c->rightObjInHand->activeSelf());
    EXPECT_FALSE(c->RightOpenHand->activeSelf());
}

TEST_F(Characters, PoseBendTurnsTheLimbChainAboutItsJoint) {
    CharacterC* boy = Boy({0, 0});
    RagdollPart* upper = Limb(boy, "UpperArmLeft");
    RagdollPart* lower = Limb(boy, "LowerArmLeft");
    // The joint's point in the world, worked out from the body that the arm hangs on. It is taken
    // before the bend, as is the lower arm's position.
    Vec2 shoulder = upper->HingeJoint->connectedBody()
                        ->transform()
                        .TransformPoint(Vec3(upper->HingeJoint->connectedAnchor()))
                        .xy();
    Vec2 before = lower->transform().position().xy();
    upper->FakeIKRotZ = 90;
    // The lower arm is a separate body, so it turns along only because it is listed here.
    upper->childrensforFakeIKRot = {lower};
    // With simulation on, the joints and gravity would move the limbs away from the pose.
    boy->Ragdoll_->SetRigidSimulate(false);
    Frames(1);
    Vec2 d = before - shoulder;
    // A quarter turn to the left maps (x, y) to (-y, x): a lower arm at (0, -0.5) from the
    // shoulder would end at (0.5, 0) from it.
    Vec2 expect{shoulder.x - d.y, shoulder.y + d.x};
    EXPECT_NEAR(lower->transform().position().x, expect.x, 1e-3f);
    EXPECT_NEAR(lower->transform().position().y, expect.y, 1e-3f);
    EXPECT_NEAR(lower->transform().rotationZ(), 90, 1e-3f);
}

TEST_F(Characters, PoolHandsOutItsStockThenMakesMore) {
    auto* parent = GameObject::Create("Pool");
    // Two in stock and four pulls below: the last two must be newly made, yet come out inactive
    // and under the same parent like the others.
    auto* pool = CharacterTemplates::CreateBloodPool(&parent->transform(), 2);
    std::vector<GameObject*> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(pool->Pull());
    for (GameObject* g : got) {
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->activeSelf());
        EXPECT_EQ(g->transform().parent(), pool->PoolParentTransform.get());
    }
    // std::unique only drops equal neighbours, so the pointers are sorted first.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::unique(got.begin(), got.end()), got.end()) << "four distinct objects";
    // The pool is empty after four pulls, so the object pushed back is the one that must come out
    // next.
    pool->Push(got[0]);
    EXPECT_EQ(pool->Pull(), got[0]);
}

// Tied by both hands to nails up and out, then by one to a nail above, away
// from the origin: every hinge holds and the body hangs head up under its hands.
TEST_F(Characters, ARagdollHangsFromItsHandsWithoutComingApart) {
    for (int hands : {2, 1}) {
        // The first boy is still hanging when the second is made. At 3 and -4 they are 7 apart and
        // do not touch.
        Vec2 at{hands == 2 ? 3.0f : -4.0f, 2.5f};
        CharacterC* boy = Boy(at);
        std::vector<Connectable*> held{boy->leftcon.get()};
        if (hands == 2) held.push_back(boy->rightcon.get());
        for (Connectable* hand : held) {
            // The left hand is on the +x side, so its nail goes 1 further that way and the right
            // hand's 1 the other way. A single hand gets its nail straight above.
            float out = hands == 2 ? (hand == boy->leftcon.get() ? 1.0f : -1.0f) : 0.0f;
            Connectable* nail = RopeTemplates::CreateNail(hand->position() + Vec2{out, 2});
            Rope* rope = RopeTemplates::RopePrefab().Instantiate();
            ASSERT_TRUE(rope->CreateNewRope(nail, hand, -1, -1, -1, 0, -1, 0));
            nail->Connect(rope, {false});
            hand->Connect(rope, {false});
        }
        Steps(300);
        Vec2 head = Limb(boy, "Head")->transform().position().xy();
        Vec2 pelvis = boy->Ragdoll_->Pelvis->transform().position().xy();
        // Hanging by one arm tilts the body, so the head may be less far above the pelvis than
        // with two.
        EXPECT_GT(head.y, pelvis.y + (hands == 2 ? 0.7f : 0.3f)) << hands << ": head up, hanging by the arms";
        EXPECT_GT(pelvis.y, at.y - 1.5f) << hands << ": held, not fallen";
        for (auto& part : boy->Ragdoll_->BodyParts) {
            HingeJoint2D* j = part->HingeJoint.get();
            if (!j) continue;
            // Each hinge is seen from both of its bodies. The two anchors should be the same point
            // in the world, and the gap between them is how far the joint has been pulled open.
            Vec2 own = part->transform().TransformPoint(Vec3(j->anchor())).xy();
            Vec2 other = j->connectedBody()->transform().TransformPoint(Vec3(j->connectedAnchor())).xy();
            EXPECT_LT(Vec2::Distance(own, other), 0.05f) << hands << ": " << part->gameObject().name;
        }
        // Only asked of the boy on two ropes; on one he may still be swinging after 300 steps.
        if (hands == 2) {
            EXPECT_LT(boy->Ragdoll_->Pelvis->velocity().magnitude(), 0.5f) << "and comes to rest";
        }
    }
}

}  // namespace
}  // namespace knot::test
