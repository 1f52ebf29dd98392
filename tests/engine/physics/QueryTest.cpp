/*
 * Checks ray, point and circle queries of the 2D physics world against a small fixed scene. The
 * fixture lays its objects along the x axis, each reaching half a unit to either side of its
 * centre, so expected distances can be worked out by hand. Results are reduced to object names,
 * which lets one comparison check both the hits and their order. The last two tests move colliders
 * and query again with no physics step between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PhysicsFixture.h"

namespace knot {
namespace {

class Queries : public test::PhysicsTest {
  protected:
    // Three boxes on the x axis at 2, 4 and 6 (made out of order), a trigger
    // circle at 8 and a box on layer 9 at 10.
    void SetUp() override {
        PhysicsTest::SetUp();
        // The far box is made before the near one, so a query that merely returned creation order
        // would fail the sorting test.
        Wall("far", {6, 0}, {1, 1});
        Wall("near", {2, 0}, {1, 1});
        GameObject* mid = Ball("mid", {4, 0}, 0.5f);
        // Without gravity the ball stays on the axis when a test runs physics steps.
        Rb(mid)->SetGravityScale(0);
        GameObject* trigger = Wall("trigger", {8, 0}, {1, 1});
        trigger->GetComponent<Collider2D>()->SetIsTrigger(true);
        Wall("layered", {10, 0}, {1, 1})->layer = 9;
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits)
            out.push_back(h.collider->name());
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Collider2D*>& cols) {
        std::vector<std::string> out;
        for (auto* c : cols)
            out.push_back(c->name());
        return out;
    }
};

using List = std::vector<std::string>;

TEST_F(Queries, RaycastAllIsSortedByDistanceAndHonoursMaskAndTriggers) {
    // Surfaces count, not centres: the box at 2 begins at 1.5 and the ball at 4 with radius 0.5
    // begins at 3.5.
    auto hits = physics().RaycastAll({0, 0}, {1, 0}, 100, kAllLayers);
    EXPECT_EQ(Names(hits), (List{"near", "mid", "far", "trigger", "layered"}));
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 3.5f, 1e-3f);
    EXPECT_EQ(hits[1].rigidbody, Rb(GameObject::Find("mid")));
    EXPECT_EQ(hits[1].transform, &GameObject::Find("mid")->transform());

    // A ray of length 5 stops short of the far box, whose near face is at 5.5.
    EXPECT_EQ(Names(physics().RaycastAll({0, 0}, {1, 0}, 5, kAllLayers)), (List{"near", "mid"}));
    EXPECT_EQ(Names(physics().RaycastAll({0, 0}, {1, 0}, 100, ~(1u << 9))),
              (List{"near", "mid", "far", "trigger"}));
    physics().queriesHitTriggers = false;
    EXPECT_EQ(Names(physics().RaycastAll({0, 0}, {1, 0}, 100, kAllLayers)),
              (List{"near", "mid", "far", "layered"}));

    // From inside a collider: that one first, at distance 0.
    physics().queriesHitTriggers = true;
    // Going left from 4, the ray starts in the ball and meets the right face of the near box at
    // 2.5; what lies further right is behind it.
    hits = physics().RaycastAll({4, 0}, {-1, 0}, 100, kAllLayers);
    EXPECT_EQ(Names(hits), (List{"mid", "near"}));
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(physics().Raycast({0, 0}, {-1, 0}).collider, nullptr);
}

TEST_F(Queries, ZeroDirectionReturnsTheCollidersContainingThePoint) {
    EXPECT_EQ(Names(physics().RaycastAll({2.2f, 0.2f}, {0, 0}, 100, kAllLayers)), (List{"near"}));
    EXPECT_TRUE(physics().RaycastAll({3, 0}, {0, 0}, 100, kAllLayers).empty());
    // Overlapping colliders are all found.
    Wall("over", {2.4f, 0}, {1, 1});
    // The new box covers 1.9 to 2.9, so x = 2.2 lies in both. No order is expected between them.
    EXPECT_THAT(Names(physics().OverlapPointAll({2.2f, 0}, kAllLayers)),
                testing::UnorderedElementsAre("near", "over"));
}

TEST_F(Queries, PointQueryHitsATriggerOnlyWhenQueriesHitTriggers) {
    struct Case {
        bool hitTriggers;
        bool found;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        physics().queriesHitTriggers = c.hitTriggers;
        EXPECT_EQ(physics().OverlapPoint({8, 0}) != nullptr, c.found) << c.hitTriggers;
        // An empty direction is the zero vector, so this ray is a second way of asking about the
        // point.
        EXPECT_EQ(physics().RaycastAll({8, 0}, {}, 100).size(), c.found ? 1u : 0u);
    }
}

TEST_F(Queries, OverlapCircleAndCircleCast) {
    // The circle reaches from 2.4 to 3.6, which is 0.1 into each neighbour.
    EXPECT_THAT(Names(physics().OverlapCircleAll({3, 0}, 0.6f, kAllLayers)),
                testing::UnorderedElementsAre("near", "mid"));
    EXPECT_TRUE(physics().OverlapCircleAll({3, 3}, 0.6f, kAllLayers).empty());

    // Distance is how far the centre travels: 1.5 - 0.25 = 1.25 for the first box. The trigger
    // would be touched at 7.25, just past the cast length of 7.
    auto hits = physics().CircleCastAll({0, 0}, 0.25f, {1, 0}, 7, kAllLayers);
    EXPECT_EQ(Names(hits), (List{"near", "mid", "far"}));
    EXPECT_NEAR(hits[0].distance, 1.25f, 0.02f);
    EXPECT_NEAR(hits[1].distance, 3.25f, 0.02f);
    EXPECT_NEAR(hits[0].point.x, 1.5f, 0.02f);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
    // A circle that starts overlapping reports that collider at distance 0.
    hits = physics().CircleCastAll({1.4f, 0}, 0.25f, {0, 1}, 5, kAllLayers);
    ASSERT_EQ(Names(hits), (List{"near"}));
    EXPECT_EQ(hits[0].distance, 0);
    // Passing by a collider: a miss.
    EXPECT_TRUE(physics().CircleCastAll({0, 1}, 0.25f, {1, 0}, 7, kAllLayers).empty());
}

// A segment edited in place is where rays meet it before the next step,
// whether it stays inside its broad-phase box or leaves it.
TEST_F(Queries, RaysMeetAnEdgeMovedInPlaceAtOnce) {
    // The ball reaches up to y = 3.05, so rays along 3.5 can meet the edge alone.
    GameObject* rod = Ball("rod", {0, 3}, 0.05f);
    Rb(rod)->SetGravityScale(0);
    auto* edge = rod->AddComponent<EdgeCollider2D>();
    ASSERT_TRUE(edge->SetPoints({{0, 0}, {0, 1}}));
    Steps(1);
    // Along y = 3.5, where the segment from (0, 3) to (x, 4) crosses at x / 2.
    auto across = [&](float from, float to) {
        return Names(physics().RaycastAll({from, 3.5f}, {1, 0}, to - from, kAllLayers));
    };
    ASSERT_EQ(across(-0.5f, 0.5f), (List{"rod"}));
    // No step runs in this loop. For x = 3 the segment crosses y = 3.5 at 1.5, and the short ray
    // from 1.4 to 1.6 must find it there.
    for (float x : {0.01f, 0.3f, 3.0f, -0.02f, 3.0f}) {
        edge->SetPoints({{0, 0}, {x, 1}});
        EXPECT_EQ(across(x / 2 - 0.1f, x / 2 + 0.1f), (List{"rod"})) << x;
    }
    EXPECT_TRUE(across(-0.3f, 0.3f).empty()) << "nothing is left where the segment was";
}

TEST_F(Queries, QueriesSeeTransformsMovedThisFrame) {
    GameObject::Find("near")->transform().SetPosition({2, 5});
    EXPECT_EQ(Names(physics().OverlapPointAll({2, 5}, kAllLayers)), (List{"near"}));
    EXPECT_EQ(Names(physics().RaycastAll({0, 0}, {1, 0}, 5, kAllLayers)), (List{"mid"}));
}

}  // namespace
}  // namespace knot
