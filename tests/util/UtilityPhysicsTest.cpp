/*
 * Checks the templated physics queries that look for components of a given kind, at a point or
 * within a radius, in 2D and 3D. Each test lays out named objects around the query point, runs a
 * query and compares the names it returns, in order, so both the filtering and the nearest-first
 * sorting are covered. The radius queries also drop targets hidden behind obstacles and let a
 * secondary collider answer for its main object. No frames are played, so the objects stay where
 * they were put.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/SecondaryCollider.h"
#include "characters/SecondaryCollider2D.h"
#include "support/PhysicsFixture.h"
#include "util/UtilityPhysics.h"

namespace knot {
namespace {

// An empty marker: having it or not is what tells wanted objects from the rest.
class Target : public Component {};
class Other : public Component {};

// A null in the results becomes a visible "<null>" in the comparison instead of a crash.
template <class T>
std::vector<std::string> Names(const std::vector<T*>& found) {
    std::vector<std::string> out;
    for (T* t : found)
        out.push_back(t ? t->name() : "<null>");
    return out;
}
using List = std::vector<std::string>;

constexpr int kTargetLayer = 8;
constexpr int kObstacleLayer = 9;
constexpr std::uint32_t kTargets = 1u << kTargetLayer;
constexpr std::uint32_t kObstacles = 1u << kObstacleLayer;

class UtilityPhysics : public test::PhysicsTest {
  protected:
    // Builds a wall with sides of twice the radius, so the default 0.5 gives 1 by 1. Layer, marker
    // and size are the properties the queries filter on.
    GameObject* Thing(const std::string& name, Vec2 at, int layer, bool target = true, float radius = 0.5f) {
        GameObject* go = Wall(name, at, {radius * 2, radius * 2});
        go->layer = layer;
        if (target) go->AddComponent<Target>();
        return go;
    }
};

TEST_F(UtilityPhysics, RayCastOnTouchFindsTheKindUnderThePoint) {
    GameObject* knob = Thing("knob", {0, 0}, 0);
    knob->GetComponent<Collider2D>()->SetIsTrigger(true);
    // This one also covers the tested point but carries no Target, so the result must leave it
    // out.
    Thing("plain", {0.2f, 0}, 0, false);
    Thing("elsewhere", {3, 0}, 0);

    EXPECT_EQ(Names(Utility::RayCastOnTouch2D<Target>({0.1f, 0}, kAllLayers, true)), (List{"knob"}));
    EXPECT_TRUE(physics().queriesHitTriggers);
    // The last argument decides whether triggers count. The knob is a trigger, so it drops out,
    // and the query leaves its choice in the global option.
    EXPECT_TRUE(Utility::RayCastOnTouch2D<Target>({0.1f, 0}, kAllLayers, false).empty());
    EXPECT_FALSE(physics().queriesHitTriggers) << "the global option stays as the query set it";
    EXPECT_TRUE(Utility::RayCastOnTouch2D<Target>({0.1f, 0}, ~1u, true).empty()) << "layer 0 masked out";
    EXPECT_TRUE(Utility::RayCastOnTouch2D<Target>({1.6f, 0}, kAllLayers, true).empty());

    // A collider on a child of a body answers for the body's object.
    GameObject* body = Ball("body", {6, 0});
    Rb(body)->SetGravityScale(0);
    body->AddComponent<Target>();
    GameObject* hand = GameObject::Create("hand", &body->transform());
    // Local (2, 0) under a body at (6, 0) puts the hand at (8, 0), exactly the queried point. The
    // hand has a Target of its own, yet the body's must be the one returned.
    hand->transform().SetLocalPosition({2, 0});
    hand->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    hand->AddComponent<Target>();
    EXPECT_EQ(Names(Utility::RayCastOnTouch2D<Target>({8, 0}, kAllLayers, true)), (List{"body"}));
}

TEST_F(UtilityPhysics, LookForPhysicObjects2DNearestFirstAndNotBehindObstacles) {
    Thing("far", {4, 0}, kTargetLayer);
    Thing("near", {0, 2}, kTargetLayer);
    // Just as far away as "far", 4 units, but with the wall at x = -2 on the straight line to it.
    Thing("hidden", {-4, 0}, kTargetLayer);
    Thing("wall", {-2, 0}, kObstacleLayer, false, 0.3f);
    Thing("out of reach", {0, -9}, kTargetLayer);
    Thing("not a target", {1, 1}, kTargetLayer, false);
    Thing("wrong layer", {1, -1}, 0);

    Physics2D& scene = physics();
    // The arguments after the radius are the target mask, the obstacle mask and the tags. An empty
    // tag list accepts every tag.
    EXPECT_EQ(Names(Utility::LookForPhysicObjects2D<Target>({0, 0}, 5, kTargets, kObstacles, {}, scene)),
              (List{"near", "far"}));
    // Without obstacles on the mask nothing hides.
    EXPECT_EQ(Names(Utility::LookForPhysicObjects2D<Target>({0, 0}, 5, kTargets, 0, {}, scene)),
              (List{"near", "far", "hidden"}));
    // An obstacle beyond the target hides nothing.
    Thing("beyond", {6, 0}, kObstacleLayer, false);
    // The radius grows to 7 so that it takes in the new obstacle at x = 6. That lies behind "far"
    // at x = 4 and must not block it.
    EXPECT_EQ(Names(Utility::LookForPhysicObjects2D<Target>({0, 0}, 7, kTargets, kObstacles, {}, scene)),
              (List{"near", "far"}));

    // Tags.
    GameObject::Find("far")->tag = "Enemy";
    EXPECT_EQ(
        Names(Utility::LookForPhysicObjects2D<Target>({0, 0}, 5, kTargets, kObstacles, {"Enemy"}, scene)),
        (List{"far"}));
}

TEST_F(UtilityPhysics, LookForPhysicObjects2DFromInsideAndThroughSecondaryColliders) {
    // With a half side of 2 this box contains the query point (0.5, 0), so it comes first in the
    // result.
    Thing("around", {0, 0}, kTargetLayer, true, 2);
    // Has no collider, so a query can reach it solely through the secondary collider on "part".
    GameObject* main = GameObject::Create("main");
    main->transform().SetPosition({3, 3});
    main->AddComponent<Target>();
    GameObject* part = Thing("part", {0, 3}, kTargetLayer, false);
    auto* secondary = part->AddComponent<SecondaryCollider2D>();
    secondary->MainObject = main;
    secondary->Collider_ = part->GetComponent<Collider2D>();
    auto found = Utility::LookForPhysicObjects2D<Target>({0.5f, 0}, 5, kTargets, kObstacles, {}, physics());
    EXPECT_EQ(Names(found), (List{"around", "main"}));
    // A secondary collider without a live main object counts for nothing.
    DestroyImmediate(main);
    // DestroyImmediate takes effect without a frame, so this query already meets a secondary
    // collider whose main object is dead.
    EXPECT_EQ(
        Names(Utility::LookForPhysicObjects2D<Target>({0.5f, 0}, 5, kTargets, kObstacles, {}, physics())),
        (List{"around"}));
}

class UtilityPhysics3D : public test::EngineTest {
  protected:
    GameObject* Sphere(const std::string& name, Vec3 at, bool target, float radius = 0.5f) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->AddComponent<SphereCollider>()->radius = radius;
        if (target) go->AddComponent<Target>();
        return go;
    }
};

TEST_F(UtilityPhysics3D, LookForPhysicObjectsNearestFirstObstaclesHide) {
    Sphere("near", {0, 2, 0}, true);
    Sphere("far", {4, 0, 0}, true);
    Sphere("hidden", {-4, 0, 0}, true);
    GameObject* wall = GameObject::Create("wall");
    wall->transform().SetPosition({-2, 0, 0});
    // A thin slab at x = -2 that covers y and z from -1.5 to 1.5 and so cuts the line to "hidden".
    // It shares the targets' layer, since the 3D query takes a single mask.
    wall->AddComponent<BoxCollider>()->size = {0.2f, 3, 3};
    Sphere("out of reach", {0, 0, 7}, true);

    Physics3D& scene = Physics3D::Get();
    EXPECT_EQ(Names(Utility::LookForPhysicObjects<Target>({0, 0, 0}, 5, kAllLayers, {}, scene, false)),
              (List{"near", "far"}));
    // True as the last argument ignores obstacles, which brings "hidden" back.
    auto all = Utility::LookForPhysicObjects<Target>({0, 0, 0}, 5, kAllLayers, {}, scene, true);
    EXPECT_EQ(Names(all), (List{"near", "far", "hidden"}));
    // None of the spheres is tagged "Player", so the tag filter leaves nothing even with obstacles
    // ignored.
    EXPECT_EQ(Names(Utility::LookForPhysicObjects<Target>({0, 0, 0}, 5, kAllLayers, {"Player"}, scene, true)),
              List{});

    // A secondary collider answers for its main object; from inside a target it is seen at once.
    GameObject* main = Sphere("main", {0, -30, 0}, true);
    // Spans y from -4 to -2, so the query from y = -3.5 starts inside it. The main object at y =
    // -30 is far outside the radius of 2 and can be found through this part alone.
    GameObject* part = Sphere("part", {0, -3, 0}, false, 1);
    auto* secondary = part->AddComponent<SecondaryCollider>();
    secondary->MainObject = main;
    secondary->Collider_ = part->GetComponent<Collider>();
    EXPECT_EQ(Names(Utility::LookForPhysicObjects<Target>({0, -3.5f, 0}, 2, kAllLayers, {}, scene, false)),
              (List{"main"}));
}

}  // namespace
}  // namespace knot
