/*
 * Checks four small prop components: an attractor, a trail limiter, a tail that turns between two
 * joints, and the sounds of impacts. Gravity is off throughout, so the speeds measured come from
 * the component or from the test itself. The first two need one short frame to read their starting
 * state before physics steps are run. The sound test skips physics, calls the collision handler
 * directly and reads the sound manager's history.
 */
#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "characters/CharacterFixture.h"
#include "characters/Props.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/TrailRenderer.h"
#include "rope/RopePiece.h"

namespace knot::test {
namespace {

class Props : public CharacterWorldTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, since the line after it changes the physics world.
        CharacterWorldTest::SetUp();
        physics().SetGravity({0, 0});
    }
};

TEST_F(Props, AnAttractorPullsDynamicBodiesHarderWhenCloseCapped) {
    GameObject* source = GameObject::Create("source");
    source->AddComponent<GravitySource>();
    Rigidbody2D* half = Ball("half", {0.5f, 0}, RigidbodyType2D::Dynamic, 0.02f);
    Rigidbody2D* close = Ball("close", {0, -0.1f}, RigidbodyType2D::Dynamic, 0.02f);
    // The wall and the lift stand one unit away, near enough to be pulled if their body types were
    // not left out.
    Rigidbody2D* wall = Ball("wall", {0, 1}, RigidbodyType2D::Static);
    Rigidbody2D* lift = Ball("lift", {-1, 0}, RigidbodyType2D::Kinematic);
    Frames(1, 0.001);  // its first frame gathers the bodies, before any physics step
    Rigidbody2D* late = Ball("late", {2, 0});
    Steps(1);
    // The speed gained in one step fits one over the distance: 1 / 0.5 = 2 towards the source, and
    // 1 / 0.1 = 10 for the close ball, which the cap cuts to 5.
    EXPECT_NEAR(half->velocity().x, -2, 1e-4f);
    EXPECT_NEAR(half->velocity().y, 0, 1e-4f);
    EXPECT_NEAR(close->velocity().y, 5, 1e-4f) << "10 capped to 5";
    EXPECT_EQ(wall->velocity(), Vec2{});
    EXPECT_EQ(lift->velocity(), Vec2{});
    EXPECT_EQ(late->velocity(), Vec2{}) << "made after the bodies were gathered";
}

TEST_F(Props, ATrailOnAFastBodyHalvesItsTimeEachStepAndComesBack) {
    Rigidbody2D* rb = Ball("comet", {0, 0});
    auto* trail = rb->gameObject().AddComponent<TrailRenderer>();
    trail->time = 0.8f;
    auto* limiter = rb->gameObject().AddComponent<TrailLenLimiter>();
    limiter->owenerRigid = rb;
    limiter->trail = trail;
    Frames(1, 0.001);  // the first frame reads the trail's own time
    rb->SetVelocity({20, 0});
    // From 0.8 the time halves at each step, 0.4, 0.2, 0.1, 0.05, and then stays at 0.05: the
    // fifth value shows the lower limit.
    float expect[] = {0.4f, 0.2f, 0.1f, 0.05f, 0.05f};
    for (float e : expect) {
        Steps(1);
        EXPECT_NEAR(trail->time, e, 1e-5f);
    }
    EXPECT_NEAR(limiter->speedPerSec, 20, 0.5f);
    // At speed 10 the body no longer counts as fast. The full 0.8 returns in a single step, not by
    // doubling back up.
    rb->SetVelocity({10, 0});
    Steps(1);
    EXPECT_FLOAT_EQ(trail->time, 0.8f);
}

TEST_F(Props, TailPointsFromOneJointToTheOther) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    b->transform().SetPosition({1, 1, 0});
    auto* tail = GameObject::Create("tail")->AddComponent<TailDirection>();
    tail->jointA = &a->transform();
    tail->jointB = &b->transform();
    Frames(1);
    // From (0, 0) to (1, 1) the direction has equal x and y parts, which is 45 degrees.
    EXPECT_NEAR(tail->transform().rotationZ(), 45, 1e-3f);
}

TEST_F(Props, WhichImpactsMakeASound) {
    auto* sm = GameObject::Create("Sound")->AddComponent<SoundManager>();
    CharacterC* boy = Boy({0, 0});
    CharacterC* girl = CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Girl, {3, 0}});
    CharacterC* dead = Boy({6, 0});
    // Only the flag is changed, so the body stays whole and its limbs can still receive the
    // contact.
    dead->Health_->isAlive = false;
    Rigidbody2D* rock = Ball("rock", {0, 5});
    GameObject* piece = GameObject::Create("piece");
    piece->AddComponent<RopePiece>();
    auto* pieceCollider = piece->AddComponent<CircleCollider2D>();
    auto* crate = Ball("crate", {9, 0})->gameObject().AddComponent<SoundOnCol>();
    auto* jelly = Ball("jelly", {12, 0})->gameObject().AddComponent<SoundOnCol>();
    jelly->soundMat = SoundMaterials::Jelly;
    auto limbSound = [](CharacterC* c, const char* limb) {
        return Limb(c, limb)->GetComponent<SoundOnCol>();
    };
    // One row is one impact on one receiver. The speeds 4 and 2.9 lie on either side of the limit
    // for limbs, and the silent rows at 9 are fast enough that something other than speed must
    // keep them quiet.
    struct Case {
        const char* name;
        SoundOnCol* receiver;
        Collider2D* incoming;
        float speed;
        SoundTypes heard;  // Repeatable: nothing
    } cases[] = {
        {"a boy's limb hit hard", limbSound(boy, "Head"), rock->GetComponent<Collider2D>(), 4,
         SoundTypes::RagdollPartBoyImpact},
        {"a girl's limb", limbSound(girl, "Chest"), rock->GetComponent<Collider2D>(), 4,
         SoundTypes::RagdollPartGirlImpact},
        {"too soft", limbSound(girl, "Chest"), rock->GetComponent<Collider2D>(), 2.9f,
         SoundTypes::Repeatable},
        {"its own limb", limbSound(boy, "Head"), Limb(boy, "Chest")->GetComponent<Collider2D>(), 9,
         SoundTypes::Repeatable},
        {"a dead body", limbSound(dead, "Head"), rock->GetComponent<Collider2D>(), 9, SoundTypes::Repeatable},
        {"a rope piece", crate, pieceCollider, 9, SoundTypes::Repeatable},
        {"a crate", crate, rock->GetComponent<Collider2D>(), 9, SoundTypes::ObjectImpact},
        {"jelly", jelly, rock->GetComponent<Collider2D>(), 9, SoundTypes::Repeatable},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that a sound left from an earlier row cannot pass for this one.
        sm->spHistory.clear();
        Collision2D col;
        col.collider = c.incoming;
        col.rigidbody = c.incoming->attachedRigidbody();
        col.relativeVelocity = {0, c.speed};
        c.receiver->OnCollisionEnter2D(col);
        if (c.heard == SoundTypes::Repeatable) {
            EXPECT_TRUE(sm->spHistory.empty()) << c.name;
        } else {
            ASSERT_EQ(sm->spHistory.size(), 1u) << c.name;
            EXPECT_EQ(sm->spHistory[0].SoundType, c.heard) << c.name;
        }
    }
}

}  // namespace
}  // namespace knot::test
