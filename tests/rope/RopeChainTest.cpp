/*
 * Checks how a rope is built between two knobs and how it behaves once time runs: piece count and
 * spacing, masses, start velocities, joints, colliders, the drawn line and settling under load.
 * The tests make knobs with RopeTemplates, build the rope with MakeRope or directly with
 * CreateNewRope, then read the fields of its pieces. Order matters in the chain: index 0 is next
 * to the start knob, a piece carries the joint to its predecessor, and the joint that closes the
 * chain sits on the end knob's body. Tests with a case table destroy their objects and run a frame
 * before the next case.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Joint2D.h"
#include "engine/render/LineRenderer.h"
#include "rope/MassC.h"
#include "rope/RopeFixture.h"

namespace knot::test {
namespace {

class RopeChain : public RopeWorldTest {};

TEST_F(RopeChain, PieceCountFollowsTheLengthWithHalvesToEven) {
    struct Case {
        float distance;
        int extra;
        int pieces;
    };
    // The counts fit the distance divided by a link of 0.2 and rounded, plus the extra, with a
    // floor of 1. Distance 1.0 with extra 3 gives 5 + 3 = 8; with extra -9 it would give -4 and
    // becomes 1. Halves go to the even neighbour, unlike std::round, which would turn 2.5 into 3.
    const Case cases[] = {
        {1.0f, 0, 5},  {0.5f, 0, 2},  // 2.5 goes down to the even 2
        {0.7f, 0, 4},                 // 3.5 goes up to the even 4
        {1.0f, 3, 8},  {0.9f, 0, 4},  // 4.5 → 4
        {0.05f, 0, 1},                // closer than half a link: still one piece
        {1.0f, -9, 1},                // negative extras never leave the end joint without a piece
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " extra " << c.extra);
        Connectable* a = RopeTemplates::CreateNail({-1, 2});
        Connectable* b = RopeTemplates::CreateNail({-1 + c.distance, 2});
        Rope* rope = MakeRope(a, b, c.extra);
        ASSERT_NE(rope, nullptr);
        // The count has to match before the loop below, which indexes up to c.pieces - 1.
        ASSERT_EQ(static_cast<int>(rope->ropePieces.size()), c.pieces);
        for (int k = 1; k <= c.pieces; ++k) {
            RopePiece& p = *rope->ropePieces[static_cast<std::size_t>(k - 1)];
            Vec3 at = p.transform().position();
            // With n pieces the span has n + 1 equal gaps, since the knobs take both ends and no
            // piece lies on them. For distance 1.0 and five pieces a gap is 1/6, so the first
            // piece is at x = -1 + 1/6, about -0.833.
            EXPECT_NEAR(at.x, -1 + c.distance * static_cast<float>(k) / static_cast<float>(c.pieces + 1),
                        1e-5f);
            EXPECT_NEAR(at.y, 2, 1e-6f);
            // Names count from 1 while the vector counts from 0, so ropePieces[0] is RopePiece_1.
            EXPECT_EQ(p.name(), "RopePiece_" + std::to_string(k));
            EXPECT_EQ(p.gameObject().layer, rope->gameObject().layer);
            EXPECT_EQ(p.ParentRope.get(), rope);
            EXPECT_EQ(&p.transform().parent()->gameObject(), &rope->gameObject());
        }
        Destroy(&rope->gameObject());
        Destroy(&a->gameObject());
        Destroy(&b->gameObject());
        // The cases reuse the same place, so a frame is run after the Destroy calls to start the
        // next one in a cleared scene.
        Frames(1);
    }
}

TEST_F(RopeChain, MassesFollowTheOwnerBodiesAndTheCustomValues) {
    struct Case {
        const char* what;
        RigidbodyType2D endType;
        float customMass, customDrag;
        float mass, drag;
    };
    // The start knob is a nail throughout, so endType alone decides whether an end can move. With
    // two static ends the mass is five times as large: 250 against 50, or 40 for a custom 8. A
    // custom value of -1 keeps the rope's own; 0 is a real value, as the last case shows with a
    // drag of 0.
    const Case cases[] = {
        {"both ends static", RigidbodyType2D::Static, -1, -1, 250, 2},
        {"one end moving", RigidbodyType2D::Dynamic, -1, -1, 50, 2},
        {"custom mass", RigidbodyType2D::Dynamic, 8, -1, 8, 2},
        {"custom mass, both static", RigidbodyType2D::Static, 8, -1, 40, 2},
        {"a custom 0 replaces too", RigidbodyType2D::Dynamic, -1, 0, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connectable* a = RopeTemplates::CreateNail({0, 0});
        Rigidbody2D* end = Body("end", {1, 0}, c.endType);
        Connectable* b = RopeTemplates::CreateKnob(*end, {1, 0});
        Rope* rope = RopeTemplates::RopePrefab().Instantiate();
        // CreateNewRope is called directly because the custom mass and drag are passed as its
        // third and fourth arguments.
        ASSERT_TRUE(rope->CreateNewRope(a, b, c.customMass, c.customDrag, -1, 0, -1, 0));
        for (auto& p : rope->ropePieces) {
            EXPECT_FLOAT_EQ(p->Rigid->mass(), c.mass);
            EXPECT_FLOAT_EQ(p->Rigid->drag(), c.drag);
            // The custom drag replaces linear drag only; angular drag stays at 0.05 even in the
            // case that sets drag to 0.
            EXPECT_FLOAT_EQ(p->Rigid->angularDrag(), 0.05f);
        }
        Destroy(&rope->gameObject());
        Destroy(&a->gameObject());
        Destroy(&end->gameObject());
        Frames(1);
    }
}

TEST_F(RopeChain, StartVelocitiesBlendFromTheStartBodyToTheEndBody) {
    struct Case {
        float distance;
        float speedAdjust;
        std::vector<Vec2> expected;
    };
    const Vec2 vs{2, 0}, ve{0, 4};
    // Distances of 0.4, 0.6 and 0.2 give two, three and one pieces. The first piece takes the
    // start body's velocity, the last the end body's, and a middle one the blend: (2, 0) and (0,
    // 4) meet at (1, 2). The result is scaled by speedAdjust, so 0.5 turns the two ends into (1,
    // 0) and (0, 2), and 0 leaves the pieces at rest.
    const Case cases[] = {
        {0.4f, 0, {{0, 0}, {0, 0}}},           {0.4f, 1, {vs, ve}},
        {0.6f, 1, {vs, (vs + ve) * 0.5f, ve}}, {0.4f, 0.5f, {vs * 0.5f, ve * 0.5f}},
        {0.2f, 1, {(vs + ve) * 0.5f}},  // a lone piece takes the mean of the two bodies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " speedAdjust " << c.speedAdjust);
        Rigidbody2D* s = Body("s", {0, 0}, RigidbodyType2D::Dynamic, 0.05f);
        Rigidbody2D* e = Body("e", {c.distance, 0}, RigidbodyType2D::Dynamic, 0.05f);
        // The bodies must be moving before MakeRope, because the blend is taken from their
        // velocities while the rope is built.
        s->SetVelocity(vs);
        e->SetVelocity(ve);
        Rope* rope = MakeRope(RopeTemplates::CreateKnob(*s, {0, 0}),
                              RopeTemplates::CreateKnob(*e, {c.distance, 0}), 0, c.speedAdjust);
        ASSERT_NE(rope, nullptr);
        ASSERT_EQ(rope->ropePieces.size(), c.expected.size());
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            // No step is run between building and reading, so gravity and the joints have not yet
            // changed these values.
            EXPECT_NEAR(rope->ropePieces[k]->Rigid->velocity().x, c.expected[k].x, 1e-5f) << k;
            EXPECT_NEAR(rope->ropePieces[k]->Rigid->velocity().y, c.expected[k].y, 1e-5f) << k;
        }
        Destroy(&rope->gameObject());
        Destroy(&s->gameObject());
        Destroy(&e->gameObject());
        Frames(1);
    }
}

TEST_F(RopeChain, SpringRopeJointsEachPieceToTheOneBeforeAndTheEndBodyToTheLast) {
    Rigidbody2D* left = Body("left", {-1, 1}, RigidbodyType2D::Static);
    Rigidbody2D* right = Body("right", {1, 1}, RigidbodyType2D::Dynamic);
    // Knobs away from the bodies' origins: anchors are in the owner's local space.
    Connectable* a = RopeTemplates::CreateKnob(*left, {-0.8f, 1.1f});
    Connectable* b = RopeTemplates::CreateKnob(*right, {0.8f, 1.1f});
    Rope* rope = MakeRope(a, b);
    // The knobs are 1.6 apart and 1.6 / 0.2 = 8. The distance is measured between the knobs, not
    // between the body origins, which are 2 apart.
    ASSERT_EQ(rope->ropePieces.size(), 8u);
    for (std::size_t k = 0; k < rope->ropePieces.size(); ++k) {
        RopePiece& p = *rope->ropePieces[k];
        ASSERT_TRUE(p.springeJoint_);
        EXPECT_FALSE(p.hingeJoint_);
        EXPECT_TRUE(p.springeJoint_->isHolding());
        EXPECT_FLOAT_EQ(p.springeJoint_->frequency(), 40);
        // The rest length is the full link of 0.2, although eight pieces over 1.6 start only 1.6 /
        // 9, about 0.178, apart. The distance must therefore not be configured from the starting
        // positions, or the rope would be built shorter than its links.
        EXPECT_FLOAT_EQ(p.springeJoint_->distance(), 0.2f);
        EXPECT_FALSE(p.springeJoint_->autoConfigureDistance());
        EXPECT_EQ(p.springeJoint_->anchor(), (Vec2{0, 0}));
        // Piece 0 has no predecessor and is tied to the start knob's body instead.
        Rigidbody2D* expected = k == 0 ? left : rope->ropePieces[k - 1]->Rigid.get();
        EXPECT_EQ(p.springeJoint_->connectedBody(), expected);
    }
    // The connected anchor is the knob's offset from the body's origin: (-0.8, 1.1) - (-1, 1) =
    // (0.2, 0.1).
    EXPECT_NEAR(rope->ropePieces[0]->springeJoint_->connectedAnchor().x, 0.2f, 1e-5f);
    EXPECT_NEAR(rope->ropePieces[0]->springeJoint_->connectedAnchor().y, 0.1f, 1e-5f);
    // The chain has one joint more than it has pieces. That last joint is a component of the end
    // body, so code that takes a rope apart must look there as well as on the pieces.
    auto ends = right->gameObject().GetComponents<SpringJoint2D>();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->connectedBody(), rope->ropePieces.back()->Rigid.get());
    // Here the end body owns the joint, so the knob's offset is in anchor rather than
    // connectedAnchor: (0.8, 1.1) - (1, 1) = (-0.2, 0.1).
    EXPECT_NEAR(ends[0]->anchor().x, -0.2f, 1e-5f);
    EXPECT_NEAR(ends[0]->anchor().y, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(ends[0]->distance(), 0.2f);

    // The rope never touches the bodies it hangs from, but its own pieces may meet.
    Physics2D& physics = Physics2D::Get();
    // A piece has both a capsule and an edge collider, and ignoring is set per pair of colliders,
    // so both must be paired with the colliders of both owners.
    for (Rigidbody2D* owner : {left, right})
        for (Collider2D* c : owner->gameObject().GetComponentsInChildren<Collider2D>())
            for (auto& p : rope->ropePieces) {
                EXPECT_TRUE(physics.GetIgnoreCollision(*c, *p->capsuleCollider_));
                EXPECT_TRUE(physics.GetIgnoreCollision(*c, *p->edgeCollider));
            }
    EXPECT_FALSE(physics.GetIgnoreCollision(*rope->ropePieces[0]->capsuleCollider_,
                                            *rope->ropePieces[3]->capsuleCollider_));
}

TEST_F(RopeChain, HingeRopeUsesHingesWithAutomaticConnectedAnchors) {
    Connectable* a = RopeTemplates::CreateNail({0, 0});
    Connectable* b = RopeTemplates::CreateNail({0.6f, 0});
    // The joint type has to be chosen before the joints are made, so it is set through the
    // callback given to MakeRope and not on the finished rope.
    Rope* rope = MakeRope(a, b, 0, 0, [](Rope& r) { r.JointType = JointTypes::Hinge; });
    ASSERT_EQ(rope->ropePieces.size(), 3u);
    for (auto& p : rope->ropePieces) {
        ASSERT_TRUE(p->hingeJoint_);
        EXPECT_FALSE(p->springeJoint_);
        // With automatic connected anchors the pieces are hinged where they stand, so the starting
        // gap of 0.6 / 4 = 0.15 is the length that holds, not the 0.2 of a spring link.
        EXPECT_TRUE(p->hingeJoint_->autoConfigureConnectedAnchor());
        EXPECT_TRUE(p->hingeJoint_->isHolding());
    }
    auto* end = b->OwenerRigid->gameObject().GetComponent<HingeJoint2D>();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->connectedBody(), rope->ropePieces.back()->Rigid.get());
    Steps(50);
    for (auto& p : rope->ropePieces)
        EXPECT_LT(p->transform().position().y, 0.01f) << "the chain hangs under gravity";
}

TEST_F(RopeChain, EdgesSpanToTheJointedBodyAndTheLineRunsKnobToKnob) {
    Connectable* a = RopeTemplates::CreateNail({-1, 0});
    Connectable* b = RopeTemplates::CreateNail({1, 0});
    Rope* rope = MakeRope(a, b);
    // The nails stay at depth 0 while the rope moves to 0.5, so the checks on the line below show
    // that its depth comes from the rope's transform.
    rope->transform().SetPosition({0, 0, 0.5f});
    Steps(40);  // the chain sags and swings
    for (std::size_t k = 0; k < rope->ropePieces.size(); ++k) {
        RopePiece& p = *rope->ropePieces[k];
        // The edge collider reaches back along the chain, to the previous piece or, for piece 0,
        // to the start knob's body.
        Vec3 other =
            k == 0 ? a->OwenerRigid->transform().position() : rope->ropePieces[k - 1]->transform().position();
        // Collider points are in the piece's local space, so the neighbour's world position is
        // converted before comparing.
        Vec2 local = p.transform().InverseTransformPoint(other).xy();
        // Refreshed in Update, before the frame's physics moved on; within a step's travel.
        ASSERT_EQ(p.edgeCollider->pointCount(), 2);
        EXPECT_EQ(p.edgeCollider->points()[0], (Vec2{0, 0}));
        EXPECT_NEAR(p.edgeCollider->points()[1].x, local.x, 0.03f) << k;
        EXPECT_NEAR(p.edgeCollider->points()[1].y, local.y, 0.03f) << k;
    }
    LineRenderer& line = *rope->lineRnderer;
    EXPECT_TRUE(line.enabled());
    // The two extra points are the knobs, one at either end: ten pieces give twelve points.
    ASSERT_EQ(line.positionCount(), static_cast<int>(rope->ropePieces.size()) + 2);
    EXPECT_EQ(line.GetPosition(0), (Vec3{-1, 0, 0.5f}));
    EXPECT_EQ(line.GetPosition(line.positionCount() - 1), (Vec3{1, 0, 0.5f}));
    Vec3 mid = rope->ropePieces[4]->transform().position();
    // Point 0 is the start knob, so piece k is point k + 1 and piece 4 is point 5.
    EXPECT_EQ(line.GetPosition(5), (Vec3{mid.x, mid.y, 0.5f}));
    EXPECT_LT(mid.y, -0.05f) << "the rope sags";
}

TEST_F(RopeChain, AddVelocitySetsEveryPieceAndNothingElse) {
    Rigidbody2D* owner = Body("owner", {1, 0}, RigidbodyType2D::Dynamic);
    Rope* rope = MakeRope(RopeTemplates::CreateNail({0, 0}), RopeTemplates::CreateKnob(*owner, {1, 0}));
    // One piece gets a velocity of its own first: adding would leave it at (5, 2), while setting
    // brings it to (0, -3) like the others.
    rope->ropePieces[1]->Rigid->SetVelocity({5, 5});
    rope->AddVelocity({0, -3});
    for (auto& p : rope->ropePieces)
        EXPECT_EQ(p->Rigid->velocity(), (Vec2{0, -3}));
    EXPECT_EQ(owner->velocity(), (Vec2{0, 0}));
}

TEST_F(RopeChain, RopeBetweenNailsSettlesWithoutStretchOrJitter) {
    // A heavy crate hung in the middle of a rope between two nails.
    Connectable* a = RopeTemplates::CreateNail({-2, 0});
    Connectable* b = RopeTemplates::CreateNail({2, 0});
    Rope* rope = MakeRope(a, b);
    // The nails are 4 apart, which gives 4 / 0.2 = 20 pieces, so the crate hangs from index 10.
    const std::size_t mid = rope->ropePieces.size() / 2;
    Rigidbody2D* crate = Body("crate", rope->ropePieces[mid]->transform().position().xy() + Vec2{0, -0.5f},
                              RigidbodyType2D::Dynamic, 0.25f);
    crate->SetMass(300);
    crate->SetDrag(1);  // air and friction: without them a hinged crate swings for ever
    crate->SetAngularDrag(2);
    auto* hook = crate->gameObject().AddComponent<HingeJoint2D>();
    hook->SetAnchor({0, 0.4f});
    hook->SetConnectedBody(rope->ropePieces[mid]->Rigid.get());
    Steps(600);  // 12 s: the bounce dies away smoothly and the bodies go to sleep

    // Returns the longest gap between neighbours as a multiple of the link length. The knobs are
    // put at both ends of the list, so the spans from nail to rope count too; a gap of 0.25 on a
    // link of 0.2 gives 1.25, the limit used below.
    auto stretch = [&] {
        float worst = 0;
        std::vector<Vec2> chain{a->position()};
        for (auto& p : rope->ropePieces)
            chain.push_back(p->transform().position().xy());
        chain.push_back(b->position());
        for (std::size_t i = 1; i < chain.size(); ++i)
            worst = std::max(worst, Vec2::Distance(chain[i - 1], chain[i]) / rope->lengthOfEachLink);
        return worst;
    };
    EXPECT_LT(stretch(), 1.25f);
    // The highest speed over 25 steps, half a second, is kept: a jittering piece can be almost
    // still at one instant, so a single reading could miss it.
    float fastest = 0;
    for (int i = 0; i < 25; ++i) {
        Steps(1);
        for (auto& p : rope->ropePieces)
            fastest = std::max(fastest, p->Rigid->velocity().magnitude());
    }
    EXPECT_LT(fastest, 0.01f) << "a settled rope stands still";
    EXPECT_LT(stretch(), 1.25f);
}

TEST_F(RopeChain, MissingKnobBuildsNothing) {
    Connectable* a = RopeTemplates::CreateNail({0, 0});
    Rope* rope = RopeTemplates::RopePrefab().Instantiate();
    LogCapture log;
    // With the end knob null the call returns false, leaves the piece list empty and logs a single
    // error.
    EXPECT_FALSE(rope->CreateNewRope(a, nullptr, -1, -1, -1, 0, -1, 0));
    EXPECT_TRUE(rope->ropePieces.empty());
    EXPECT_EQ(log.errors(), 1);
}

}  // namespace
}  // namespace knot::test
