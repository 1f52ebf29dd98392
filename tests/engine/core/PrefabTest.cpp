/*
 * Tests that a prefab reruns its builder on each Instantiate and wakes the new tree only after the
 * builder returns, so values the builder sets are visible in Awake. Probe records both facts, and
 * the two pose checks cover placing under a parent and placing at a point.
 */
#include "engine/core/Prefab.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// Counts its wake-ups and remembers the value its builder set before it woke.
class Probe : public Component {
  public:
    int value = 0;
    // -1 means Awake never ran, while 0 would mean it ran before the builder set value.
    int seenAtAwake = -1;
    int awakes = 0;
    void Awake() override {
        ++awakes;
        seenAtAwake = value;
    }
};

class PrefabTest : public EngineTest {};

TEST_F(PrefabTest, EachCallBuildsAFreshAwakeTree) {
    int built = 0;
    Prefab<Probe> prefab([&built] {
        ++built;
        GameObject* root = GameObject::Create("Root");
        root->transform().SetLocalPosition({1, 0, 0});
        GameObject::Create("Child", &root->transform())->transform().SetLocalPosition({0, 1, 0});
        auto* p = root->AddComponent<Probe>();
        p->value = 7;
        return p;
    });
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});

    Probe* a = prefab.Instantiate(&parent->transform());
    Probe* b = prefab.Instantiate(Vec3{0, -3, 2});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(built, 2);
    for (Probe* p : {a, b}) {
        EXPECT_EQ(p->awakes, 1) << "awake inside the call";
        EXPECT_EQ(p->seenAtAwake, 7) << "the builder's values are in place before Awake";
    }
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_EQ(a->transform().position(), (Vec3{11, 0, 0})) << "the template's local pose under the parent";
    // The given point replaces the builder's {1, 0, 0}, and the child's local {0, 1, 0} then lands
    // at y = -3 + 1 = -2.
    EXPECT_EQ(b->transform().position(), (Vec3{0, -3, 2}));
    EXPECT_EQ(b->transform().Find("Child")->position(), (Vec3{0, -2, 2}));
}

TEST_F(PrefabTest, AnEmptyTemplateMakesNothing) {
    Prefab<GameObject> empty;
    EXPECT_FALSE(empty);
    LogCapture log;
    EXPECT_EQ(empty.Instantiate(), nullptr);
    EXPECT_EQ(empty.Instantiate(Vec3{1, 1, 0}), nullptr);
    // Each refused call logs one error of its own.
    EXPECT_EQ(log.errors(), 2);
}

}  // namespace
}  // namespace knot::test
