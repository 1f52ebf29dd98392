/*
 * Drives 2D rigid bodies through the engine and compares three views of the same object: its
 * Transform, its Rigidbody2D and, where exact values matter, the raw Box2D body. A typical test
 * builds objects, changes them from the game side, advances with Steps and checks that the other
 * views followed. Some checks read straight after a change with no step between, because those
 * reads must already reflect it. The last test runs one scene in a used world and in a fresh
 * engine and expects identical positions.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Joint2D.h"
#include "support/PhysicsFixture.h"

namespace knot {
namespace {

using Body = test::PhysicsTest;

TEST_F(Body, FreeFallMatchesGravityAndTheTransformFollows) {
    GameObject* ball = Ball("ball", {0, 10});
    EXPECT_EQ(physics().gravity(), (Vec2{0, -9.81f}));
    const int n = 50;
    // Fifty steps of 0.02 make one second: v = -9.81 and y = 10 - 9.81 * 0.0004 * 1275 = 4.997.
    // The continuous formula would give 5.095, far outside the tolerance, so the per-step sum is
    // needed.
    Steps(n);
    // Box2D integrates velocity first: after n steps of h, v = -g n h and y = y0 - g h² n(n+1)/2.
    const float h = 0.02f, g = 9.81f;
    EXPECT_NEAR(Rb(ball)->velocity().y, -g * n * h, 1e-3f);
    EXPECT_NEAR(ball->transform().position().y, 10 - g * h * h * n * (n + 1) / 2, 1e-3f);
    EXPECT_EQ(engine->physicsSteps(), n);

    // With no gravity and no velocity the pose must stay bit for bit equal, so copying it between
    // body and transform may not add rounding drift.
    physics().SetGravity({0, 0});
    Rb(ball)->SetVelocity({0, 0});
    Vec3 before = ball->transform().position();
    Steps(5);
    EXPECT_EQ(ball->transform().position(), before);
}

TEST_F(Body, ExactMassIsKeptWhateverTheShapes) {
    GameObject* go = GameObject::Create("plank");
    auto* rb = go->AddComponent<Rigidbody2D>();
    // The mass is set while the body has no shape yet, so it must survive the mass computation
    // that adding a collider sets off.
    rb->SetMass(2.5f);
    go->AddComponent<BoxCollider2D>()->SetSize({2, 1});
    EXPECT_FLOAT_EQ(rb->body()->GetMass(), 2.5f);
    // A box of mass m: I = m (w² + h²) / 12 about its centre.
    EXPECT_NEAR(rb->inertia(), 2.5f * (4 + 1) / 12, 1e-4f);

    // More shapes, on a child too, move the centre but keep the mass.
    GameObject* child = GameObject::Create("knob", &go->transform());
    // At x = 3 the knob pulls the centre of mass clearly to the right, which shows that its shape
    // counts even though the total mass does not change.
    child->transform().SetLocalPosition({3, 0});
    child->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    go->AddComponent<CapsuleCollider2D>();
    EXPECT_FLOAT_EQ(rb->body()->GetMass(), 2.5f);
    EXPECT_GT(rb->worldCenterOfMass().x, 0.1f);
    // The child has no body of its own, so its collider belongs to the parent's body.
    ASSERT_EQ(child->GetComponent<CircleCollider2D>()->attachedRigidbody(), rb);

    // Here the shapes already exist, so the new mass has to be spread over them. Removing one
    // afterwards must not take its share away.
    rb->SetMass(50);
    EXPECT_FLOAT_EQ(rb->body()->GetMass(), 50);
    DestroyImmediate(child);
    EXPECT_FLOAT_EQ(rb->body()->GetMass(), 50);
}

TEST_F(Body, TriggersDoNotShapeTheMass) {
    GameObject* go = GameObject::Create("hand");
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetMass(1);
    go->AddComponent<BoxCollider2D>()->SetSize({0.2f, 0.4f});
    // Baseline taken before the circle exists; the trigger must leave it unchanged.
    const float inertia = rb->inertia();
    GameObject* touch = GameObject::Create("touch", &go->transform());
    // The circle is large beside the box, so a wrong result cannot hide: with equal density the
    // centre would move to about 0.785 / (0.785 + 0.08) = 0.91, well past the 0.3 checked below.
    touch->transform().SetLocalPosition({0, 1});
    auto* circle = touch->AddComponent<CircleCollider2D>();
    circle->SetIsTrigger(true);
    circle->SetRadius(0.5f);
    EXPECT_NEAR(rb->worldCenterOfMass().y, 0, 1e-5f) << "a trigger is no matter";
    EXPECT_NEAR(rb->inertia(), inertia, 1e-6f);
    circle->SetIsTrigger(false);
    EXPECT_GT(rb->worldCenterOfMass().y, 0.3f) << "a solid circle is";
    // Switching back must recompute the mass data again, not only when a collider turns solid.
    circle->SetIsTrigger(true);
    EXPECT_NEAR(rb->worldCenterOfMass().y, 0, 1e-5f);
    EXPECT_FLOAT_EQ(rb->mass(), 1);
}

TEST_F(Body, MovingTheTransformTeleportsTheBody) {
    GameObject* ball = Ball("ball", {0, 0});
    physics().SetGravity({0, 0});
    // Moved through the transform only. The Rigidbody2D read below must see it before a step; the
    // raw Box2D body is checked only after one.
    ball->transform().SetPosition({5, 3});
    ball->transform().SetRotationZ(90);
    EXPECT_EQ(Rb(ball)->position(), (Vec2{5, 3})) << "a query or read syncs first";
    Steps(1);
    EXPECT_NEAR(Rb(ball)->body()->GetPosition().x, 5, 1e-5f);
    EXPECT_NEAR(Rb(ball)->rotation(), 90, 1e-3f);

    // A body that has spun round keeps its winding when game code moves it:
    // joint limits compare accumulated angles.
    Rb(ball)->SetAngularVelocity(3600);
    // One second at 3600 degrees per second is about ten turns, roughly 60 rad. Each step turns 72
    // degrees, below the quarter turn at which Box2D caps a step.
    Steps(50);
    const float wound = Rb(ball)->body()->GetAngle();
    EXPECT_GT(wound, 50);
    Rb(ball)->SetAngularVelocity(0);
    // Only the position changes here. The sync must not replace the wound angle with the
    // equivalent angle inside one turn.
    ball->transform().SetPosition({5, 3});
    Steps(1);
    EXPECT_NEAR(Rb(ball)->body()->GetAngle(), wound, 1e-3f);
    // A rotation made by game code is added as a difference: 10 degrees raise the accumulated
    // angle by 0.1745 rad, with the full turns kept.
    ball->transform().SetRotationZ(ball->transform().rotationZ() + 10);
    Steps(1);
    EXPECT_NEAR(Rb(ball)->body()->GetAngle(), wound + 10 * kDeg2Rad, 1e-3f);

    // The parent of a body moves: the body goes with it.
    GameObject* parent = GameObject::Create("parent");
    // Reparenting keeps the world pose, here (5, 3). The parent's later move by (1, 1) therefore
    // puts the ball at (6, 4).
    ball->transform().SetParent(&parent->transform());
    parent->transform().SetPosition({1, 1});
    Steps(1);
    EXPECT_NEAR(Rb(ball)->position().x, 6, 1e-4f);
    EXPECT_NEAR(Rb(ball)->position().y, 4, 1e-4f);
}

TEST_F(Body, NestedBodiesWriteTheirOwnWorldPoses) {
    physics().SetGravity({0, 0});
    GameObject* pelvis = Ball("pelvis", {0, 0});
    GameObject* arm = Ball("arm", {2, 0});
    // Ten steps at speed 1 cover 0.2. The arm is a child of a body that moves right, yet its world
    // x must stay 2, so its local x has to shrink to 1.8 as the pelvis advances.
    arm->transform().SetParent(&pelvis->transform());
    Rb(pelvis)->SetVelocity({1, 0});
    Rb(arm)->SetVelocity({0, 1});
    Steps(10);
    EXPECT_NEAR(pelvis->transform().position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(arm->transform().position().x, 2, 1e-4f);
    EXPECT_NEAR(arm->transform().position().y, 0.2f, 1e-4f);
}

TEST_F(Body, GetPointGivesAWorldPointInTheBodysFrame) {
    GameObject* ball = Ball("ball", {1, 2});
    ball->transform().SetRotationZ(90);
    ball->transform().SetLocalScale({2, 2, 1});  // a pose, not a scale
    Rigidbody2D* rb = Rb(ball);
    // World point first, expected local point second. Take (1, 3): its offset from the ball is (0,
    // 1), and turning that back by 90 degrees gives (1, 0). Applying the scale of 2 would halve it
    // to 0.5.
    const std::pair<Vec2, Vec2> cases[] = {
        {{1, 2}, {0, 0}}, {{1, 3}, {1, 0}}, {{0, 2}, {0, 1}}, {{3, 2}, {0, -2}}};
    for (bool simulated : {true, false}) {
        if (!simulated) rb->SetEnabled(false);  // no body: from the transform
        for (auto [world, local] : cases) {
            Vec2 got = rb->GetPoint(world);
            EXPECT_NEAR(got.x, local.x, 1e-5f) << world << (simulated ? " with a body" : " without");
            EXPECT_NEAR(got.y, local.y, 1e-5f) << world << (simulated ? " with a body" : " without");
        }
    }
}

TEST_F(Body, ColliderScaleFollowsTheTransform) {
    GameObject* wall = Wall("wall", {0, 0}, {1, 1});
    EXPECT_NEAR(wall->GetComponent<Collider2D>()->bounds().extents.x, 0.5f, 1e-4f);
    // The unit box becomes 4 by 2, so its half extents are 2 and 1. No step runs before the reads,
    // and the point at x = 1.9 lies outside the old half width of 0.5.
    wall->transform().SetLocalScale({4, 2, 1});
    Bounds b = wall->GetComponent<Collider2D>()->bounds();
    EXPECT_NEAR(b.extents.x, 2, 1e-4f);
    EXPECT_NEAR(b.extents.y, 1, 1e-4f);
    EXPECT_TRUE(physics().OverlapPoint({1.9f, 0}));
}

TEST_F(Body, BodyTypeSimulatedAndDeactivation) {
    GameObject* ball = Ball("ball", {0, 0});
    auto* rb = Rb(ball);
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    Steps(5);
    EXPECT_EQ(ball->transform().position().y, 0) << "kinematic bodies ignore gravity";
    // Box2D gives a kinematic body zero mass, so the mass of 1 has to be put back when the body
    // turns dynamic.
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(rb->body()->GetMass(), 1);
    // A body that is not simulated neither falls nor shows up in queries.
    rb->SetSimulated(false);
    Steps(5);
    EXPECT_EQ(ball->transform().position().y, 0);
    EXPECT_FALSE(physics().OverlapPoint({0, 0}));

    rb->SetSimulated(true);
    // The velocity is set just before deactivation destroys the Box2D body, so it must be kept
    // outside that body to return with the new one.
    rb->SetVelocity({3, 0});
    ball->SetActive(false);
    EXPECT_EQ(rb->body(), nullptr);
    EXPECT_FALSE(ball->GetComponent<Collider2D>()->isAttached());
    ball->SetActive(true);
    ASSERT_NE(rb->body(), nullptr);
    EXPECT_EQ(ball->GetComponent<Collider2D>()->attachedRigidbody(), rb);
    EXPECT_EQ(rb->velocity(), (Vec2{3, 0})) << "the body comes back as it left";

    auto* col = ball->GetComponent<Collider2D>();
    col->SetEnabled(false);
    EXPECT_FALSE(physics().OverlapPoint(rb->position()));
    col->SetEnabled(true);
    EXPECT_EQ(physics().OverlapPoint(rb->position()), col);
}

TEST_F(Body, ColliderAddedBeforeItsBodyMovesOntoIt) {
    GameObject* go = GameObject::Create("late body");
    // A collider without a body is attached as static. Adding a body moves it over at once, and
    // destroying that body hands it back, both without a step.
    auto* col = go->AddComponent<CircleCollider2D>();
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    auto* rb = go->AddComponent<Rigidbody2D>();
    EXPECT_EQ(col->attachedRigidbody(), rb);
    DestroyImmediate(rb);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    EXPECT_TRUE(col->isAttached()) << "the collider becomes static";
    Steps(3);
    EXPECT_EQ(go->transform().position().y, 0);
}

TEST_F(Body, AColliderMovedUnderAnotherBodyJoinsIt) {
    physics().SetGravity({0, 0});
    GameObject* a = Ball("a", {0, 0});
    GameObject* b = Ball("b", {5, 0});
    GameObject* knob = GameObject::Create("knob", &a->transform());
    auto* col = knob->AddComponent<CircleCollider2D>();
    ASSERT_EQ(col->attachedRigidbody(), Rb(a));
    // The change of owner is checked after a step. The old body must also drop the knob from its
    // list, leaving just its own circle.
    knob->transform().SetParent(&b->transform());
    Steps(1);
    EXPECT_EQ(col->attachedRigidbody(), Rb(b));
    EXPECT_EQ(Rb(a)->attachedColliders().size(), 1u);
    knob->transform().SetParent(nullptr);
    Steps(1);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    EXPECT_TRUE(col->isAttached());
}

TEST_F(Body, NonFiniteValuesAreRefusedWithAnError) {
    GameObject* ball = Ball("ball", {0, 0});
    auto* rb = Rb(ball);
    const float nan = std::nanf(""), inf = INFINITY;
    LogCapture log;
    // Nine refused calls, one error each, counted below. A refused value leaves the old one in
    // place, as the mass of 1 and the unchanged gravity show at the end.
    rb->SetVelocity({nan, 0});
    rb->SetAngularVelocity(inf);
    rb->SetMass(nan);
    rb->SetMass(-1);
    rb->SetPosition({0, inf});
    rb->SetRotation(nan);
    rb->SetDrag(-1);
    rb->AddForce({inf, 0});
    physics().SetGravity({0, nan});
    EXPECT_EQ(log.errors(), 9);
    EXPECT_TRUE(log.Contains("Rigidbody2D on 'ball': velocity (nan, 0) refused"));
    // The transform itself takes the NaN. It is stopped when the pose is passed to the body during
    // the step, so the body keeps a finite position and its fixtures.
    ball->transform().SetPosition({nan, 0});
    Steps(2);
    EXPECT_TRUE(log.Contains("is not finite; the body stays where it was"));
    EXPECT_TRUE(std::isfinite(rb->body()->GetPosition().x));
    EXPECT_FALSE(ball->GetComponent<Collider2D>()->fixtures().empty());
    EXPECT_FLOAT_EQ(rb->mass(), 1);
    EXPECT_EQ(physics().gravity(), (Vec2{0, -9.81f}));
}

// A world its bodies have all left steps what is built next as a new world
// would: Box2D's broad phase keeps the shape of what it held, and with it the
// order of contacts and the solver's results (a level after another one
// played differently from the same level after the launch).
TEST_F(Body, AWorldEmptiedOfItsBodiesStepsTheNextSceneAsANewWorld) {
    // Twelve balls in four columns and three rows; ball 6 lands in column 2, row 1, at (shift +
    // 0.9, 0.9). Columns are 0.45 apart and the balls 0.8 wide, so neighbours overlap and push
    // each other, which makes the result sensitive to contact order.
    auto heap = [](float shift) {
        std::vector<GameObject*> made{Wall("floor", {0, -1}, {12, 1})};
        for (int i = 0; i < 12; ++i)
            made.push_back(Ball("ball" + std::to_string(i),
                                {shift + 0.45f * static_cast<float>(i % 4), 0.9f * static_cast<float>(i / 4)},
                                0.4f));
        return made;
    };
    // Records 13 positions after each of 90 steps, 1170 in all, as values that outlive the objects
    // and the engine.
    auto poses = [this](const std::vector<GameObject*>& made) {
        std::vector<Vec3> out;
        for (int k = 0; k < 90; ++k) {
            Steps(1);
            for (GameObject* go : made)
                out.push_back(go->transform().position());
        }
        return out;
    };
    const std::vector<GameObject*> before = heap(-3);
    // The first scene is shifted and stepped so that the broad phase is well used before it is
    // emptied.
    for (GameObject* go : before)
        go->transform().SetPosition(go->transform().position() + Vec3{0.3f, 2, 0});
    Steps(30);
    // The next heap is built directly after this loop. No step runs while the world is empty, so
    // the world cannot count on one to start afresh.
    for (GameObject* go : before)
        DestroyImmediate(go);
    const std::vector<Vec3> after = poses(heap(0.1f));

    // Reset first: a plain assignment would construct the second engine while the first is still
    // alive.
    engine.reset();
    engine = std::make_unique<Engine>();
    const std::vector<Vec3> fresh = poses(heap(0.1f));
    // std::mismatch reads as many elements from the second range as the first one has, so the
    // sizes must match before it runs.
    ASSERT_EQ(after.size(), fresh.size());
    // The index gives the place of the first difference: step = index / 13 and object = index %
    // 13, both from zero. Index 40 is object 1 in step 3.
    const auto first = std::mismatch(fresh.begin(), fresh.end(), after.begin()).first - fresh.begin();
    EXPECT_EQ(first, static_cast<std::ptrdiff_t>(fresh.size())) << "the first pose that differs: " << first;
}

}  // namespace
}  // namespace knot
