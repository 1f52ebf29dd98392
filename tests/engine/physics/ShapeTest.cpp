/*
 * Checks which points each kind of collider covers once its object is turned and stretched, and
 * how colliders deal with sizes that make no shape. The first test runs a table of shapes through
 * one loop: each is built on a fresh object, probed at local points mapped to the world, then
 * destroyed. The second tells a size that scale has reduced to nothing, which is accepted, from
 * bad values, which are refused with a logged error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/PhysicsFixture.h"

namespace knot {
namespace {

using Shapes = test::PhysicsTest;

// Each shape sits on an object at (10, 0), turned 90° and scaled (2, 1), so
// local x runs along world y twice as long.
TEST_F(Shapes, EveryKindCoversWhatItShouldUnderRotationAndScale) {
    struct Probe {
        Vec2 local;  // before rotation and scale
        bool inside;
    };
    struct Case {
        const char* name;
        std::function<void(GameObject*)> add;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"circle r 0.5 takes the larger scale",
         [](GameObject* g) { g->AddComponent<CircleCollider2D>(); },
         {{{0, 0}, true}, {{0, 0.9f}, true}, {{0.45f, 0}, true}, {{0, 1.1f}, false}}},
        {"box 1 x 1 with offset (1, 0)",
         [](GameObject* g) {
             g->AddComponent<BoxCollider2D>()->SetOffset({1, 0});
         },
         {{{1, 0}, true}, {{1.45f, 0.45f}, true}, {{0.4f, 0}, false}, {{1, 0.6f}, false}}},
        {"vertical capsule 0.5 x 2",
         [](GameObject* g) {
             // The probe (0.2, 0.95) is inside the capsule's bounding box but beyond its rounded
             // end, so it must miss.
             g->AddComponent<CapsuleCollider2D>()->SetSize({0.5f, 2});
         },
         {{{0, 0.9f}, true},
          {{0, -0.9f}, true},
          {{0.2f, 0}, true},
          {{0.2f, 0.95f}, false},
          {{0, 1.1f}, false}}},
        {"concave L polygon",
         [](GameObject* g) {
             g->AddComponent<PolygonCollider2D>()->SetPoints(
                 {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
         },
         {{{0.5f, 0.5f}, true}, {{1.5f, 0.5f}, true}, {{0.5f, 1.5f}, true}, {{1.5f, 1.5f}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create(c.name);
        go->transform().SetPosition({10, 0});
        go->transform().SetRotationZ(90);
        go->transform().SetLocalScale({2, 1, 1});
        c.add(go);
        auto* col = go->GetComponent<Collider2D>();
        for (const Probe& p : c.probes) {
            // With this transform local (x, y) lands at (10 - y, 2x): the box probe (1.45, 0.45)
            // becomes (9.55, 2.9).
            Vec2 world = go->transform().TransformPoint(Vec3(p.local)).xy();
            EXPECT_EQ(col->OverlapPoint(world), p.inside) << "local " << p.local << " world " << world;
            // The collider's own test and the world's query must agree.
            EXPECT_EQ(physics().OverlapPoint(world) == col, p.inside) << "local " << p.local;
        }
        // The next shape goes to the same spot, so this one must be gone before that one is
        // probed.
        DestroyImmediate(go);
    }
}

TEST_F(Shapes, DegenerateSizesMakeNoShapeAndBadOnesAreRefused) {
    GameObject* go = GameObject::Create("flat");
    go->transform().SetLocalScale({0, 1, 1});
    auto* box = go->AddComponent<BoxCollider2D>();
    EXPECT_TRUE(box->fixtures().empty()) << "scaled to nothing: no shape, no Box2D assert";
    go->transform().SetLocalScale({1, 1, 1});
    // The step lets the changed scale reach the collider before its fixtures are counted.
    Steps(1);
    EXPECT_EQ(box->fixtures().size(), 1u) << "scaled back: the shape returns";

    // Started here so that the errors counted are the four refusals below: negative size, NaN
    // radius, a polygon of two points, negative friction.
    LogCapture log;
    box->SetSize({-1, 1});
    go->AddComponent<CircleCollider2D>()->SetRadius(std::nanf(""));
    EXPECT_FALSE(go->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}}));
    box->SetFriction(-1);
    EXPECT_EQ(log.errors(), 4);
    EXPECT_TRUE(log.Contains("BoxCollider2D on 'flat': size (-1, 1) refused"));
}

}  // namespace
}  // namespace knot
