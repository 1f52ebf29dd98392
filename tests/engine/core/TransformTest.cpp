#include <gtest/gtest.h>

#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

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
    ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()), {1, 1, 0});

    child->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {0, 0, 0});
    child->transform().SetRotationZ(45);
    EXPECT_NEAR(child->transform().localRotationZ(), 315, 1e-3f);
}

TEST_F(Transforms, SetParentKeepsTheWorldPoseAndRefusesCycles) {
    auto* a = GameObject::Create("a");
    a->transform().SetPosition({5, 5, 0});
    a->transform().SetLocalRotationZ(30);
    auto* b = GameObject::Create("b");
    b->transform().SetPosition({1, 2, 0});
    b->transform().SetParent(&a->transform());
    ExpectNear(b->transform().position(), {1, 2, 0});
    EXPECT_NEAR(b->transform().rotationZ(), 0, 1e-3f);
    EXPECT_EQ(a->transform().Find("b"), &b->transform());

    a->transform().SetParent(&b->transform());  // would make a loop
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
    event.AddListener(Ref<Listener>(alive), &Listener::Hear);
    event.AddListener(Ref<Listener>(doomed), &Listener::Hear);
    int selfRemoving = 0;
    int id = 0;
    id = event.AddListener([&](int) {
        ++selfRemoving;
        event.RemoveListener(id);
    });
    event.Invoke(2);
    Destroy(&doomed->gameObject());
    Frames(1);
    event.Invoke(3);
    EXPECT_EQ(alive->heard, 5);
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_TRUE(event.IsBound());
    event.RemoveAllListeners();
    EXPECT_FALSE(event.IsBound());
}

}  // namespace
}  // namespace knot
