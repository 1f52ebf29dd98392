/*
 * Checks ray casts and sphere overlaps against 3D colliders. The shapes are placed through their
 * transforms and queried straight away: no step runs, so the queries have to use the current pose,
 * scale, layer and active state.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics3D.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

using Physics3DTest = test::EngineTest;

TEST_F(Physics3DTest, RaysEnterRotatedScaledBoxesAndSpheres) {
    GameObject* box = GameObject::Create("box");
    box->transform().SetPosition({5, 0, 0});
    box->transform().SetRotationZ(45);
    // The scale makes the half sizes 1 and 0.5, which gives the two pairs of faces used below.
    box->transform().SetLocalScale({2, 1, 1});
    auto* shape = box->AddComponent<BoxCollider>();
    GameObject* ball = GameObject::Create("ball");
    ball->transform().SetPosition({10, 0, 0});
    ball->AddComponent<SphereCollider>()->radius = 1;

    Physics3D& p = Physics3D::Get();
    RaycastHit hit = p.Raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, shape);
    // In the box's frame the ray crosses its ±1 faces at 5 ∓ 1/cos45 and its ±0.5 faces at
    // 5 ∓ 0.5/cos45: it enters at the later of the two entries.
    const float c = 0.70710678f;
    // The entries are at 3.586 and 4.293, and the later one counts. The ray of length 3 below ends
    // before it.
    EXPECT_NEAR(hit.distance, 5 - 0.5f / c, 1e-4f);
    EXPECT_EQ(p.Raycast({0, 0, 0}, {1, 0, 0}, 3).collider, nullptr) << "too short";
    EXPECT_EQ(p.Raycast({0, 0, 0}, {-1, 0, 0}).collider, nullptr);
    EXPECT_EQ(p.Raycast({5, 0, 0}, {1, 0, 0}).collider, ball->GetComponent<Collider>())
        << "a ray starting inside a shape does not see it";
    // The sphere's top is at y = 1, so a ray from y = 5 travels 4 and meets a normal pointing up.
    RaycastHit onBall = p.Raycast({10, 5, 0}, {0, -1, 0});
    EXPECT_NEAR(onBall.distance, 4, 1e-4f);
    EXPECT_NEAR(onBall.normal.y, 1, 1e-4f);
}

TEST_F(Physics3DTest, OverlapSphereHonoursMaskTriggersAndCap) {
    for (int i = 0; i < 5; ++i) {
        GameObject* go = GameObject::Create(std::string(1, 's').append(std::to_string(i)));
        go->transform().SetPosition({static_cast<float>(i), 0, 0});
        go->AddComponent<SphereCollider>()->radius = 0.25f;
        // Sphere i gets layer i, so a mask bit selects exactly one of them.
        go->layer = i;
    }
    auto* trig = GameObject::Find("s1")->GetComponent<Collider>();
    trig->isTrigger = true;
    Physics3D& p = Physics3D::Get();
    // Radius 2 reaches s0, s1 and s2; s3 begins at 2.75. The trigger s1 is counted here.
    EXPECT_EQ(p.OverlapSphere({0, 0, 0}, 2).size(), 3u);
    EXPECT_EQ(p.OverlapSphere({0, 0, 0}, 2, 0xFFFFFFFFu, 2).size(), 2u);
    // Clearing bit 0 drops s0 and leaves s1 and s2.
    EXPECT_EQ(p.OverlapSphere({0, 0, 0}, 2, ~1u).size(), 2u);
    // Stays off for the rest of the test: first s0 and s2 remain, then only s2 once s0 is
    // inactive.
    p.queriesHitTriggers = false;
    EXPECT_EQ(p.OverlapSphere({0, 0, 0}, 2).size(), 2u);
    GameObject::Find("s0")->SetActive(false);
    EXPECT_EQ(p.OverlapSphere({0, 0, 0}, 2).size(), 1u);
}

}  // namespace
}  // namespace knot
