/*
 * Tests how transforms combine local poses down the hierarchy and convert world poses back to
 * local ones, including wrapping of angles, reparenting and refusal of cycles. The last test
 * covers EventList, whose receivers are components that can be destroyed while still registered,
 * and whose listeners may remove themselves during a call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// Allows 1e-4 per axis because rotation and scale leave small float errors.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Transforms : public test::EngineTest {};

TEST_F(Transforms, ChildPoseComposesRotationScaleAndTranslation) {
    auto* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalRotationZ(90);
    parent->transform().SetLocalScale({2, 3, 1});
    auto* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({1, 1, 0});
    // x scaled by 2 then turned to +y; y scaled by 3 then turned to -x.
    ExpectNear(child->transform().position(), {7, 2, 0});
    EXPECT_NEAR(child->transform().rotationZ(), 90, 1e-4f);
    // Undoes the parent step by step: {7, 2} minus {10, 0} is {-3, 2}, turned back by 90 degrees
    // is {2, 3}, divided by the scale {2, 3} is {1, 1}.
    ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()), {1, 1, 0});

    child->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {0, 0, 0});
    child->transform().SetRotationZ(45);
    // World 45 less the parent's 90 is -45, which wraps to 315.
    EXPECT_NEAR(child->transform().localRotationZ(), 315, 1e-3f);
}

TEST_F(Transforms, SetPose2DMatchesSetPositionAndSetRotationZ) {
    auto* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, -2, 1});
    parent->transform().SetLocalRotationZ(30);
    parent->transform().SetLocalScale({2, 0.5f, 3});
    auto* a = GameObject::Create("a", &parent->transform());
    auto* b = GameObject::Create("b", &parent->transform());
    for (auto* go : {a, b})
        go->transform().SetLocalPosition({1, 1, 0.25f});
    // SetPosition needs a z, so the current world z is passed in to match SetPose2D, which leaves
    // z alone.
    a->transform().SetPosition({3, 4, a->transform().position().z});
    a->transform().SetRotationZ(-100);
    b->transform().SetPose2D({3, 4}, -100);
    // Compared exactly, not within a tolerance: both routes must give the same floats.
    EXPECT_EQ(b->transform().localPosition(), a->transform().localPosition());
    EXPECT_EQ(b->transform().localRotationZ(), a->transform().localRotationZ());
    EXPECT_FLOAT_EQ(b->transform().position().z, 1 + 3 * 0.25f) << "the world z stays";

    // Unparenting keeps the world pose, so z is still 1.75 in the check below.
    b->transform().SetParent(nullptr);
    std::uint64_t before = b->transform().changeStamp();
    b->transform().SetPose2D({-1, 2}, 45);
    ExpectNear(b->transform().position(), {-1, 2, 1.75f});
    EXPECT_EQ(b->transform().rotationZ(), 45);
    EXPECT_GT(b->transform().changeStamp(), before);
}

// Angles come back in [0, 360) exactly as fmod would wrap them, whatever shortcut the wrap takes.
TEST_F(Transforms, RotationsWrapIntoOneTurn) {
    auto* go = GameObject::Create("go");
    for (float deg : {0.0f, -0.0f, 45.5f, 359.99f, 360.0f, 400.25f, 719.99f, 720.0f, 1e5f, -1e-3f, -90.0f,
                      -359.99f, -360.0f, -400.0f, -1e5f}) {
        float expected = std::fmod(deg, 360.0f);
        // fmod keeps the sign of its input: -400 gives -40, then 320. For -360 it gives -0, which
        // is not below 0 and compares equal to 0.
        if (expected < 0) expected += 360.0f;
        go->transform().SetRotationZ(deg);
        EXPECT_EQ(go->transform().rotationZ(), expected) << deg;
        EXPECT_GE(go->transform().rotationZ(), 0) << deg;
    }
}

TEST_F(Transforms, SetParentKeepsTheWorldPoseAndRefusesCycles) {
    auto* a = GameObject::Create("a");
    a->transform().SetPosition({5, 5, 0});
    a->transform().SetLocalRotationZ(30);
    auto* b = GameObject::Create("b");
    b->transform().SetPosition({1, 2, 0});
    b->transform().SetParent(&a->transform());
    ExpectNear(b->transform().position(), {1, 2, 0});
    // b keeps world angle 0 under a parent turned by 30, so its local angle has to make up the
    // difference.
    EXPECT_NEAR(b->transform().rotationZ(), 0, 1e-3f);
    EXPECT_EQ(a->transform().Find("b"), &b->transform());

    a->transform().SetParent(&b->transform());  // would make a loop
    // The refused call leaves a as a root.
    EXPECT_EQ(a->transform().parent(), nullptr);

    std::uint64_t before = b->transform().changeStamp();
    a->transform().SetPosition({0, 0, 0});
    EXPECT_GT(b->transform().changeStamp(), before) << "moving a parent moves the child";
}

struct Listener : Component {
    int heard = 0;
    void Hear(int v) { heard += v; }
};

TEST_F(Transforms, EventListsSkipDeadReceiversAndSurviveChangesWhileInvoking) {
    EventList<int> event;
    auto* alive = GameObject::Create("alive")->AddComponent<Listener>();
    auto* doomed = GameObject::Create("doomed")->AddComponent<Listener>();
    // Registered through a Ref, which lets the list skip a receiver once its component is
    // destroyed.
    event.AddListener(Ref<Listener>(alive), &Listener::Hear);
    event.AddListener(Ref<Listener>(doomed), &Listener::Hear);
    int selfRemoving = 0;
    // Declared before the lambda that captures it by reference, and set by AddListener before the
    // first Invoke reads it.
    int id = 0;
    id = event.AddListener([&](int) {
        ++selfRemoving;
        event.RemoveListener(id);
    });
    event.Invoke(2);
    Destroy(&doomed->gameObject());
    Frames(1);
    event.Invoke(3);
    // Heard 2 and then 3, so neither the listener that removed itself nor the destroyed one
    // disturbed this receiver.
    EXPECT_EQ(alive->heard, 5);
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_TRUE(event.IsBound());
    event.RemoveAllListeners();
    EXPECT_FALSE(event.IsBound());
}

}  // namespace
}  // namespace knot
