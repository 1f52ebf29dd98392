/*
 * Checks 2D joints by what they hold: anchors that stay together, lengths that stay put and bodies
 * that come to rest where the arithmetic says. The anchors are computed from the transforms, so
 * the poses that game code sees are tested along with the solver. The other half is about
 * lifetime: isHolding must follow bodies and joints as they are added, switched off, brought back
 * and destroyed, mostly without a step in between.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Joint2D.h"
#include "support/PhysicsFixture.h"

namespace knot {
namespace {

using Joints = test::PhysicsTest;

Vec2 WorldAnchor(const AnchoredJoint2D& j) {
    return j.transform().TransformPoint(Vec3(j.anchor())).xy();
}
Vec2 WorldConnectedAnchor(const AnchoredJoint2D& j) {
    // Without a connected body the joint is tied to the world, and its connected anchor is already
    // a world point.
    if (!j.connectedBody()) return j.connectedAnchor();
    return j.connectedBody()->transform().TransformPoint(Vec3(j.connectedAnchor())).xy();
}

TEST_F(Joints, HingeHoldsItsPivotWhileSwingingWithinLimits) {
    GameObject* post = Ball("post", {0, 0}, 0.1f, RigidbodyType2D::Static);
    GameObject* bob = Ball("bob", {2, 0}, 0.2f);
    auto* hinge = bob->AddComponent<HingeJoint2D>();
    // Bob is at (2, 0), so this anchor lies at the origin, on the post. It is set before
    // connecting, and the post's side of the joint is then derived from it.
    hinge->SetAnchor({-2, 0});
    hinge->SetConnectedBody(Rb(post));
    EXPECT_NEAR(hinge->connectedAnchor().x, 0, 1e-5f) << "placed where the anchor lies";
    Steps(30);
    EXPECT_NEAR(Vec2::Distance(WorldAnchor(*hinge), {0, 0}), 0, 0.01f);
    EXPECT_NEAR(Vec2::Distance(bob->transform().position().xy(), {0, 0}), 2, 0.01f);
    EXPECT_LT(bob->transform().position().y, -0.5f) << "it swings down";

    hinge->SetUseLimits(true);
    hinge->SetLimits({-10, 10});
    // Back to the pose in which the hinge was made, with both velocities cleared, so the angle
    // starts at zero between the new limits.
    bob->transform().SetPosition({2, 0});
    bob->transform().SetRotationZ(0);
    Rb(bob)->SetVelocity({});
    Rb(bob)->SetAngularVelocity(0);
    Steps(50);
    EXPECT_GE(hinge->jointAngle(), -11);
    // Bob comes to rest on the lower limit: 2 * sin(10°) = 0.347 below the pivot.
    EXPECT_NEAR(bob->transform().position().y, -2 * std::sin(10 * kDeg2Rad), 0.05f);
}

TEST_F(Joints, SpringKeepsItsDistanceAndFollowsMassChanges) {
    GameObject* top = Ball("top", {0, 0}, 0.1f, RigidbodyType2D::Static);
    GameObject* piece = Ball("piece", {0, -0.2f}, 0.05f);
    Rb(piece)->SetMass(50);
    auto* spring = piece->AddComponent<SpringJoint2D>();
    // Turned off before connecting, so the distance of 0.2 is not replaced by one measured from
    // the bodies.
    spring->SetAutoConfigureDistance(false);
    spring->SetFrequency(40);
    spring->SetDistance(0.2f);
    spring->SetConnectedBody(Rb(top));
    Steps(100);
    float stretch = Vec2::Distance(WorldAnchor(*spring), WorldConnectedAnchor(*spring)) - 0.2f;
    // A 40 Hz spring under its own weight: sag = g / (2π f)².
    const float sag = 9.81f / std::pow(2 * 3.14159265f * 40, 2);
    EXPECT_NEAR(stretch, sag, sag * 0.2f);

    // Heavier: the stiffness follows, so the sag stays the same.
    Rb(piece)->SetMass(500);
    Steps(100);
    stretch = Vec2::Distance(WorldAnchor(*spring), WorldConnectedAnchor(*spring)) - 0.2f;
    EXPECT_NEAR(stretch, sag, sag * 0.2f);

    // Frequency 0 holds the length rigidly.
    spring->SetFrequency(0);
    Steps(20);
    stretch = Vec2::Distance(WorldAnchor(*spring), WorldConnectedAnchor(*spring)) - 0.2f;
    EXPECT_NEAR(stretch, 0, 1e-3f);
}

TEST_F(Joints, FixedJointWeldsPoseAndWorldJointsPin) {
    GameObject* plank = Ball("plank", {0, 0}, 0.5f);
    Rb(plank)->SetBodyType(RigidbodyType2D::Static);
    GameObject* stuck = Ball("stuck", {1, 0.5f}, 0.3f);
    stuck->transform().SetRotationZ(30);
    auto* weld = stuck->AddComponent<FixedJoint2D>();
    weld->SetConnectedBody(Rb(plank));
    // One second of free fall would be about 5 units, so a tolerance of 0.01 leaves no doubt that
    // the weld holds.
    Steps(50);
    EXPECT_NEAR(stuck->transform().position().x, 1, 0.01f);
    EXPECT_NEAR(stuck->transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(stuck->transform().rotationZ(), 30, 0.5f);

    // No connected body ever set: held by the world.
    GameObject* pinned = Ball("pinned", {5, 5}, 0.3f);
    pinned->AddComponent<FixedJoint2D>();
    Steps(50);
    EXPECT_NEAR(pinned->transform().position().y, 5, 0.01f);
}

TEST_F(Joints, RemovingABodyRemovesItsJointsSafely) {
    GameObject* a = Ball("a", {0, 0}, 0.2f, RigidbodyType2D::Static);
    GameObject* b = Ball("b", {0, -1}, 0.2f);
    auto* hinge = b->AddComponent<HingeJoint2D>();
    hinge->SetConnectedBody(Rb(a));
    // The two joints point in opposite directions, so taking a away tests both a joint's own body
    // and its connected one.
    auto* spring = a->AddComponent<SpringJoint2D>();  // a joint on the body that goes away
    spring->SetConnectedBody(Rb(b));
    ASSERT_TRUE(hinge->isHolding());
    ASSERT_TRUE(spring->isHolding());

    // Deactivated and back: Box2D drops the joints with the body, and they come back with it.
    a->SetActive(false);
    EXPECT_FALSE(hinge->isHolding());
    Steps(2);
    // The hinge sits on b, which stayed active throughout, and still has to be rebuilt when a
    // returns.
    a->SetActive(true);
    EXPECT_TRUE(hinge->isHolding());
    EXPECT_TRUE(spring->isHolding());

    // Destroyed: the joint that pointed at it holds nothing and never falls back to the world.
    Destroy(a);
    Steps(1);
    EXPECT_EQ(hinge->connectedBody(), nullptr);
    EXPECT_FALSE(hinge->isHolding());
    // Twenty steps of free fall drop b by 9.81 * 0.0004 * 210 = 0.82, from about -1 to below the
    // -1.5 checked.
    Steps(20);
    EXPECT_LT(b->transform().position().y, -1.5f) << "b falls free";
    hinge->SetAnchor({0, 0.1f});  // a rebuild still finds nothing to hold
    EXPECT_FALSE(hinge->isHolding());

    // The joint's own body destroyed with its object.
    GameObject* c = Ball("c", {3, 0}, 0.2f);
    auto* weld = c->AddComponent<FixedJoint2D>();
    weld->SetConnectedBody(Rb(b));
    // The weld belongs to c and was connected to b. It must let go at once, and the steps that
    // follow run without it.
    DestroyImmediate(b);
    EXPECT_FALSE(weld->isHolding());
    Steps(2);
}

TEST_F(Joints, ASpringRopeCarriesAWeightWithoutStretching) {
    const int n = 20;
    // Twenty pieces need 21 links: half = 21 * 0.2 / 2 = 2.1, so neighbours start exactly one gap
    // apart and the rope begins unstretched.
    const float gap = 0.2f, half = (n + 1) * gap / 2;
    GameObject* left = Ball("left", {-half, 0}, 0.1f, RigidbodyType2D::Static);
    GameObject* right = Ball("right", {half, 0}, 0.1f, RigidbodyType2D::Static);
    // Links one object to the body before it. Distance and frequency are set before the
    // connection, so the joint starts with its final length.
    auto spring = [&](GameObject* on, Rigidbody2D* to) {
        auto* j = on->AddComponent<SpringJoint2D>();
        j->SetFrequency(40);
        j->SetDistance(gap);
        j->SetAutoConfigureDistance(false);
        j->SetConnectedBody(to);
        return j;
    };
    std::vector<SpringJoint2D*> links;
    Rigidbody2D* previous = Rb(left);
    for (int i = 0; i < n; ++i) {
        GameObject* piece = Ball("piece", {-half + gap * (i + 1), 0}, 0.05f);
        Rb(piece)->SetMass(50);
        links.push_back(spring(piece, previous));
        previous = Rb(piece);
    }
    // The last link sits on the fixed right end and closes the rope; the other links sit on the
    // pieces.
    links.push_back(spring(right, previous));
    GameObject* weight = Ball("weight", {0, -1}, 0.3f);
    Rb(weight)->SetMass(80);
    // Link 10 belongs to the piece at x = 0.1, next to the middle. The hinge's pivot is the
    // weight's own centre, so the weight hangs about one unit below that piece.
    weight->AddComponent<HingeJoint2D>()->SetConnectedBody(links[n / 2]->attachedRigidbody());

    // Ten seconds, time for the swinging to die down before lengths and speed are judged.
    Steps(500);
    for (SpringJoint2D* j : links) {
        Vec2 a = WorldAnchor(*j), b = WorldConnectedAnchor(*j);
        ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(a.y));
        EXPECT_LT(Vec2::Distance(a, b), gap * 1.25f);
    }
    EXPECT_LT(weight->transform().position().y, -1) << "the weight hangs below the rope";
    EXPECT_LT(std::fabs(Rb(weight)->velocity().y), 0.5f) << "and has settled";
}

TEST_F(Joints, AJointNeedsItsOwnBody) {
    GameObject* lonely = GameObject::Create("lonely");
    // Capturing starts before the component is added, because the message comes from adding it.
    LogCapture log;
    auto* hinge = lonely->AddComponent<HingeJoint2D>();
    EXPECT_TRUE(log.Contains("HingeJoint2D on 'lonely' needs a Rigidbody2D on its object"));
    EXPECT_FALSE(hinge->isHolding());
    // The body arrives after the joint, and no step runs before the check. With no connected body
    // the hinge then holds to the world.
    lonely->AddComponent<Rigidbody2D>();
    EXPECT_TRUE(hinge->isHolding()) << "made once the body exists";
    hinge->SetEnabled(false);
    EXPECT_FALSE(hinge->isHolding());
    hinge->SetEnabled(true);
    EXPECT_TRUE(hinge->isHolding());
}

}  // namespace
}  // namespace knot
