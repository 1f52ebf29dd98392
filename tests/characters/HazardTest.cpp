/*
 * Checks what spikes, glue and fire do to characters, loose bodies, ropes and explosives. Some
 * tests drop bodies and let physics steps bring about the contacts. Others build a contact with
 * Touch and hand it straight to the spikes' handler, which fixes exactly which colliders meet and
 * in which step. Results are read from health, from the death details passed to listeners, and
 * from the number of fixed joints on a body.
 */
#include <gtest/gtest.h>

#include "characters/CharacterFixture.h"
#include "characters/Explosive.h"
#include "characters/Glue.h"
#include "characters/Health.h"
#include "characters/KillOnTriggerEnter2D.h"
#include "characters/Sharp.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Joint2D.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"
#include "rope/RopeTemplates.h"

namespace knot::test {
namespace {

using namespace CharacterTemplates;

class Hazards : public CharacterWorldTest {
  protected:
    // A contact of `incoming` against the spikes' sharp collider, as the physics reports it.
    static Collision2D Touch(Sharp& s, Collider2D& incoming, Collider2D* own = nullptr) {
        // Without own, the contact lands on the first sharp collider, so the spikes must have
        // gathered at least one. Passing own moves the contact to some other collider of the
        // spikes, such as their base.
        Collision2D c;
        c.collider = &incoming;
        c.rigidbody = incoming.attachedRigidbody();
        c.otherCollider = own ? own : s.sharpColliders.front().get();
        c.otherRigidbody = s.rigidthis.get();
        c.contacts = {{incoming.transform().position().xy(), {0, 1}, 0}};
        return c;
    }
    // A rope between two nails one unit apart. The cutting test relies on this giving five pieces.
    static Rope* Rope5(Vec2 from) {
        Connectable* a = RopeTemplates::CreateNail(from);
        Connectable* b = RopeTemplates::CreateNail(from + Vec2{1, 0});
        Rope* rope = RopeTemplates::RopePrefab().Instantiate();
        rope->CreateNewRope(a, b, -1, -1, -1, 0, -1, 0);
        a->Connect(rope, {false});
        b->Connect(rope, {false});
        return rope;
    }
    // Counts fixed joints alone, so joints of another type that hold a ragdoll together do not
    // enter the sum.
    static int JointsOn(GameObject& go) { return static_cast<int>(go.GetComponents<FixedJoint2D>().size()); }
};

TEST_F(Hazards, ACharacterFallingOnSpikesDiesAndIsPinnedOncePerLimb) {
    for (bool canImpale : {true, false}) {
        // Both passes share one world, so the second boy falls six units away from the first.
        float x = canImpale ? 0.0f : 6.0f;
        Sharp* spikes = CreateSpikes({x, -2}, 5, canImpale);
        CharacterC* boy = Boy({x, -0.3f});
        // Starts as a cause the test does not expect, so a listener that is not called fails the
        // check below.
        DeathTypes cause = DeathTypes::OutOfScreen;
        boy->Health_->OnDie.AddListener([&](DeathInfo di) { cause = di.DeathType; });
        Steps(60);
        EXPECT_FALSE(boy->IsAlive());
        EXPECT_EQ(cause, DeathTypes::Implaing);
        int joints = 0;
        for (auto& p : boy->Ragdoll_->BodyParts)
            joints += JointsOn(p->gameObject());
        if (canImpale) {
            EXPECT_TRUE(boy->IsImpaled);
            EXPECT_GT(joints, 0);
            // Limbs may touch the spikes again and again during the 60 steps; equal counts show
            // that a body already recorded gets no second joint.
            EXPECT_EQ(joints, static_cast<int>(spikes->alreadyImplaed.size())) << "one pin per body";
            EXPECT_FLOAT_EQ(Limb(boy, "Chest")->ThisRigid->mass(), 10);
        } else {
            EXPECT_EQ(joints, 0) << "kills but does not pin";
            EXPECT_FALSE(boy->IsImpaled);
        }
    }
}

TEST_F(Hazards, SpikesCutEachRopeOncePerStep) {
    Sharp* spikes = CreateSpikes({0, -3}, 3);
    Rope* a = Rope5({-3, 2});
    Rope* b = Rope5({1, 2});
    ASSERT_EQ(a->ropePieces.size(), 5u);
    Steps(1);
    auto piece = [](Rope* r, int i) -> Collider2D& { return *r->ropePieces[i]->capsuleCollider_; };
    // Both colliders are taken before the first cut. Afterwards the list of a holds two pieces,
    // and index 3 would be out of range.
    Collider2D& a2 = piece(a, 2);
    Collider2D& a3 = piece(a, 3);
    spikes->OnCollisionEnter2D(Touch(*spikes, a2));
    spikes->OnCollisionEnter2D(Touch(*spikes, a3));
    spikes->OnCollisionEnter2D(Touch(*spikes, piece(b, 1)));
    // Of pieces 0 to 4, the hit on piece 2 leaves 0 and 1 here and 3 and 4 in another rope. The
    // hit on piece 3 falls in the same step, so it must not split that other half.
    EXPECT_EQ(a->ropePieces.size(), 2u) << "cut once, at the first piece";
    EXPECT_EQ(a3.GetComponent<RopePiece>()->ParentRope->ropePieces.size(), 2u) << "its second half is whole";
    EXPECT_EQ(b->ropePieces.size(), 1u) << "another rope in the same step is cut too";
    Steps(1);
    // Piece 1 is now the last one left in a, so cutting there leaves piece 0 alone.
    spikes->OnCollisionEnter2D(Touch(*spikes, piece(a, 1)));
    EXPECT_EQ(a->ropePieces.size(), 1u) << "a new step cuts again";
}

TEST_F(Hazards, ImpalementNeedsAnImpalableThatAcceptsTheCollider) {
    // Each row sets up one crate and one contact. With listThis false the list holds the crate's
    // other collider rather than being empty, so a row tests a mismatch and not a missing list.
    struct Case {
        const char* name;
        bool impalable, allCols, listThis, canImpale, sharpCollider;
        int joints;
    } cases[] = {
        {"no impalable", false, true, false, true, true, 0},
        {"any collider", true, true, false, true, true, 1},
        {"another collider listed", true, false, false, true, true, 0},
        {"this collider listed", true, false, true, true, true, 1},
        {"may not impale", true, true, false, false, true, 0},
        {"touching the base", true, true, false, true, false, 0},
    };
    float x = -6;
    for (const Case& c : cases) {
        Sharp* spikes = CreateSpikes({x, 0}, 2, c.canImpale);
        Rigidbody2D* crate = Ball("crate", {x, 3});
        auto* health = crate->gameObject().AddComponent<Health>();
        auto* other = crate->gameObject().AddComponent<CircleCollider2D>();
        // Has to be the collider the crate came with, not the circle added just above; the two
        // listed rows differ only in which of them is named.
        Collider2D* col = crate->GetComponent<Collider2D>();
        if (c.impalable) {
            auto* imp = crate->gameObject().AddComponent<Impalable>();
            imp->impaleOnAllcols = c.allCols;
            imp->impaleOnlyOnTheseCols = {c.listThis ? col : other};
        }
        Collider2D* base = spikes->gameObject().GetComponents<BoxCollider2D>().front();
        Collision2D hit = Touch(*spikes, *col, c.sharpCollider ? nullptr : base);
        spikes->OnCollisionEnter2D(hit);
        // The same contact a second time must add no joint, so the expected count stays at 1 where
        // pinning is allowed.
        spikes->OnCollisionEnter2D(hit);
        EXPECT_EQ(JointsOn(crate->gameObject()), c.joints) << c.name;
        EXPECT_EQ(health->isAlive, !c.sharpCollider) << c.name << ": any body with a Health dies";
        x += 2.5f;
    }
    Sharp* spikes = CreateSpikes({x, 0}, 2);
    auto* own = spikes->gameObject().AddComponent<CircleCollider2D>();
    // The incoming collider belongs to the spikes themselves, as if one of their parts touched
    // another.
    Collision2D self = Touch(*spikes, *own);
    spikes->Awake();  // gathers the collider added after creation
    int contacts = 0;
    spikes->onContact.AddListener([&](Rigidbody2D*) { ++contacts; });
    spikes->OnCollisionEnter2D(self);
    EXPECT_EQ(contacts, 0) << "its own colliders are ignored";
}

TEST_F(Hazards, SpikesSetOffAnExplosiveAtOnce) {
    Sharp* spikes = CreateSpikes({0, 0}, 2);
    Explosive* barrel = CreateBarrel({3, 3});
    // No physics step runs between this call and the check, so the explosion has to happen inside
    // the handler.
    spikes->OnCollisionEnter2D(Touch(*spikes, *barrel->GetComponent<Collider2D>()));
    EXPECT_TRUE(barrel->IsExploded());
}

TEST_F(Hazards, GluePinsAnyBodyAndMakesACharacterHeavy) {
    Glue* glue = CreateGluePad({0, -2}, 3);
    Rigidbody2D* ball = Ball("ball", {-1, -1.5f});
    CharacterC* boy = Boy({0.8f, -1.0f});
    int stuck = 0;
    glue->onSticking.AddListener([&](Rigidbody2D*) { ++stuck; });
    Steps(40);
    ASSERT_GE(JointsOn(ball->gameObject()), 1);
    EXPECT_EQ(ball->GetComponent<FixedJoint2D>()->connectedBody(), glue->rigidthis.get());
    Vec2 at = ball->position();
    // A push that would carry a free ball far from its place within 20 steps; the joint to the
    // glue's body has to absorb it.
    ball->SetVelocity({5, 5});
    Steps(20);
    EXPECT_NEAR(Vec2::Distance(ball->position(), at), 0, 0.05f) << "held for good";
    EXPECT_TRUE(boy->isStuckToglueAlready);
    EXPECT_TRUE(boy->IsAlive()) << "glue does not kill";
    EXPECT_FLOAT_EQ(Limb(boy, "UpperArmLeft")->ThisRigid->mass(), 4);
    // At least one event for the ball and one for the boy.
    EXPECT_GE(stuck, 2);
}

TEST_F(Hazards, AKillZoneKillsOnlyWhileOn) {
    for (bool on : {false, true}) {
        float x = on ? 4.0f : 0.0f;
        KillOnTriggerEnter2D* fire = CreateFire({x, -3}, 2);
        fire->isOn = on;
        CharacterC* boy = Boy({x, -1});
        // The crate has a Health but is no character, which shows that the zone acts on health and
        // not on ragdolls alone.
        Rigidbody2D* crate = Ball("crate", {x + 0.8f, -1.5f});
        auto* crateHealth = crate->gameObject().AddComponent<Health>();
        DeathInfo seen;
        boy->Health_->OnDie.AddListener([&](DeathInfo di) { seen = di; });
        Steps(60);
        EXPECT_EQ(boy->IsAlive(), !on);
        EXPECT_EQ(crateHealth->isAlive, !on);
        if (on) {
            EXPECT_EQ(seen.DeathType, DeathTypes::Burning);
            EXPECT_EQ(seen.Killer.get(), &fire->transform());
            EXPECT_TRUE(seen.RagdollPart_);
        }
    }
}

TEST_F(Hazards, AFireLitUnderSomeoneBurnsThemAndShowsItsFlamesOnlyWhileOn) {
    Wall("pitFloor", {0, -3.1f}, {4, 0.2f});
    KillOnTriggerEnter2D* fire = CreateFire({0, -3}, 3);
    fire->SetOn(false);
    ASSERT_TRUE(fire->flames);
    EXPECT_FALSE(fire->flames->activeSelf()) << "an unlit fire looks unlit";
    CharacterC* boy = Boy({0, -1});
    // Long enough for him to drop into the zone and be inside it before it is lit.
    Steps(90);
    ASSERT_TRUE(boy->IsAlive()) << "standing in the unlit pit";
    // He is already in the zone at this point, so his death must not depend on his entering it
    // after the lighting.
    fire->SetOn(true);
    EXPECT_TRUE(fire->flames->activeSelf());
    Steps(5);
    EXPECT_FALSE(boy->IsAlive()) << "lit while he stands in it";
}

}  // namespace
}  // namespace knot::test
