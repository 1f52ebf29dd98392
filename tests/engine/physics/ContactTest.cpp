/*
 * Checks which contact hooks the engine calls, on which objects, in which step and with what data.
 * Hooks components write what they hear into a log, and the tests count or read the entries after
 * Steps. The shared scene is a static floor and a ball thrown at it, with a recorder on both so
 * that the two sides of a contact can be compared. Through onEnter a test can also act in the
 * middle of contact dispatch, to destroy, deactivate or throw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/PhysicsFixture.h"

namespace knot {
namespace {

// Records every contact hook of its object.
class Hooks : public Component {
  public:
    // Names are stored as strings, so an entry can still be compared after the other object is
    // gone. Trigger entries carry an empty collision.
    struct Entry {
        std::string what;
        std::string other;
        Collision2D collision;
    };
    std::vector<Entry> log;
    // Optional action run from inside the Enter hook, while the engine is still handing out
    // contacts.
    std::function<void(const Collision2D&)> onEnter;

    void OnCollisionEnter2D(const Collision2D& c) override {
        // Recorded before onEnter runs, so the entry exists even when the action throws or
        // destroys the other object.
        log.push_back({"enter", c.collider->name(), c});
        if (onEnter) onEnter(c);
    }
    void OnCollisionStay2D(const Collision2D& c) override { log.push_back({"stay", c.collider->name(), c}); }
    void OnCollisionExit2D(const Collision2D& c) override { log.push_back({"exit", c.collider->name(), c}); }
    void OnTriggerEnter2D(Collider2D& o) override { log.push_back({"trigger enter", o.name(), {}}); }
    void OnTriggerStay2D(Collider2D& o) override { log.push_back({"trigger stay", o.name(), {}}); }
    void OnTriggerExit2D(Collider2D& o) override { log.push_back({"trigger exit", o.name(), {}}); }

    int Count(const std::string& what) const {
        int n = 0;
        for (auto& e : log)
            n += e.what == what;
        return n;
    }
    // Returns a pointer into the vector, or null when there is no such entry. A later step may add
    // entries and move the storage, so use the result before stepping again.
    const Entry* First(const std::string& what) const {
        for (auto& e : log)
            if (e.what == what) return &e;
        return nullptr;
    }
};

class Contacts : public test::PhysicsTest {
  protected:
    // A ball dropped from just above a floor whose top is at y = 0.
    void SetUp() override {
        PhysicsTest::SetUp();
        // The ball's radius is 0.5, which leaves a gap of 0.1. At a little over 4 units per second
        // a step covers about 0.085, so the ball reaches the floor in its second step.
        floor = Wall("floor", {0, -0.5f}, {20, 1});
        floorHooks = floor->AddComponent<Hooks>();
        ball = Ball("ball", {0, 0.6f});
        ballHooks = ball->AddComponent<Hooks>();
        Rb(ball)->SetVelocity({2, -4});
    }
    GameObject* floor = nullptr;
    GameObject* ball = nullptr;
    Hooks* floorHooks = nullptr;
    Hooks* ballHooks = nullptr;
};

TEST_F(Contacts, EnterCarriesPointNormalAndTheVelocityBeforeImpact) {
    Steps(10);
    ASSERT_EQ(ballHooks->Count("enter"), 1);
    ASSERT_EQ(floorHooks->Count("enter"), 1);
    // A reference into the log, so it is used up before the next Steps call can make the vector
    // grow.
    const Collision2D& onFloor = floorHooks->First("enter")->collision;
    EXPECT_EQ(onFloor.collider, ball->GetComponent<Collider2D>());
    EXPECT_EQ(onFloor.rigidbody, Rb(ball));
    // The floor has no Rigidbody2D, so the receiver's side of the body pair is null.
    EXPECT_EQ(onFloor.otherRigidbody, nullptr);
    EXPECT_EQ(onFloor.gameObject(), ball);
    ASSERT_GE(onFloor.contactCount(), 1);
    EXPECT_NEAR(onFloor.contacts[0].point.y, 0, 0.05f);
    EXPECT_GT(onFloor.contacts[0].point.x, 0);  // moving right as it fell
    // The contact point was captured at impact, and the ball has moved on to the right since then.
    EXPECT_LT(onFloor.contacts[0].point.x, ball->transform().position().x);
    // Normals point from the incoming collider towards the receiver.
    EXPECT_NEAR(onFloor.contacts[0].normal.y, -1, 1e-4f);
    // Still falling when it touched: the impact speed is the pre-solve one.
    EXPECT_NEAR(onFloor.relativeVelocity.x, 2, 1e-3f);
    EXPECT_LT(onFloor.relativeVelocity.y, -4);

    const Collision2D& onBall = ballHooks->First("enter")->collision;
    EXPECT_EQ(onBall.collider, floor->GetComponent<Collider2D>());
    EXPECT_NEAR(onBall.contacts[0].normal.y, 1, 1e-4f);
    // Each side gets the velocity of the other relative to itself, so the two differ in sign.
    EXPECT_NEAR(onBall.relativeVelocity.x, -onFloor.relativeVelocity.x, 1e-5f);

    int stays = ballHooks->Count("stay");
    EXPECT_GT(stays, 0) << "resting on the floor";
    Steps(3);
    EXPECT_EQ(ballHooks->Count("stay"), stays + 3) << "one Stay per step";

    // Lifted clear of the floor by the transform alone. The next step must end the contact on both
    // sides, and an Exit carries no contact points.
    ball->transform().SetPosition({0, 5});
    Steps(1);
    EXPECT_EQ(ballHooks->Count("exit"), 1);
    EXPECT_EQ(floorHooks->Count("exit"), 1);
    EXPECT_TRUE(ballHooks->log.back().collision.contacts.empty());
}

TEST_F(Contacts, HooksReachTheBodyObjectOfAChildCollider) {
    // The hand has no body, so its collider joins the ball's. At 3 above the centre it touches
    // nothing yet, and its hooks must not hear the ball's own contact.
    GameObject* hand = GameObject::Create("hand", &ball->transform());
    hand->transform().SetLocalPosition({0, 3});
    hand->AddComponent<BoxCollider2D>()->SetSize({0.2f, 0.2f});
    auto* handHooks = hand->AddComponent<Hooks>();
    Steps(10);
    EXPECT_EQ(handHooks->Count("enter"), 0);
    // With the ball unrotated the hand's lower edge is 0.4 + 0.1 = 0.5 below the ball's centre,
    // level with the bottom of the ball.
    hand->transform().SetLocalPosition({3, -0.4f});  // now the hand rests on the floor too
    Steps(2);
    EXPECT_EQ(handHooks->Count("enter"), 1);
    EXPECT_EQ(ballHooks->Count("enter"), 2) << "the ball's object hears its own and its hand's contact";
}

TEST_F(Contacts, IgnoredPairsNeverTouchAndTouchAgainWhenRestored) {
    auto* ballCol = ball->GetComponent<Collider2D>();
    auto* floorCol = floor->GetComponent<Collider2D>();
    physics().IgnoreCollision(*ballCol, *floorCol);
    // Asked in the opposite order on purpose: a pair has no first or second.
    EXPECT_TRUE(physics().GetIgnoreCollision(*floorCol, *ballCol));
    // Fifteen steps are just enough: y = 0.6 - 4 * 0.3 - 9.81 * 0.0004 * 120 = -1.07. After
    // fourteen it would be -0.93 and the check would fail.
    Steps(15);
    EXPECT_EQ(ballHooks->Count("enter"), 0);
    EXPECT_LT(ball->transform().position().y, -1) << "fell through the floor";

    physics().IgnoreCollision(*ballCol, *floorCol, false);
    ball->transform().SetPosition({0, 0.6f});
    // From rest the ball needs seven steps to fall the 0.1 to the floor, so fifteen leave it time
    // to land and settle.
    Rb(ball)->SetVelocity({0, 0});
    Steps(15);
    EXPECT_EQ(ballHooks->Count("enter"), 1);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);

    // Ignoring a pair that touches ends the contact at the next step.
    physics().IgnoreCollision(*ballCol, *floorCol, true);
    Steps(1);
    EXPECT_EQ(ballHooks->Count("exit"), 1);

    // Pairs go with their colliders, even one that never woke.
    GameObject* sleeper = GameObject::Create("sleeper");
    // Switched off before the collider is added, so that collider never becomes active.
    sleeper->SetActive(false);
    auto* asleep = sleeper->AddComponent<CircleCollider2D>();
    physics().IgnoreCollision(*asleep, *floorCol);
    physics().IgnoreCollision(*asleep, *ballCol);
    // Destroy is carried out by the following step, DestroyImmediate at once; both ways have to
    // clean up the ignored pairs.
    Destroy(sleeper);
    Steps(1);
    DestroyImmediate(ball);
    // Both partners are gone, and asking with the surviving collider must still give a plain no.
    EXPECT_FALSE(physics().GetIgnoreCollision(*floorCol, *floorCol));
}

TEST_F(Contacts, TheLayerMatrixSeparatesLayers) {
    ball->layer = 8;
    physics().IgnoreLayerCollision(8, 0);
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(0, 8));
    Steps(15);
    EXPECT_EQ(ballHooks->Count("enter"), 0);
    physics().IgnoreLayerCollision(8, 0, false);
    ball->transform().SetPosition({0, 0.6f});
    // The velocity is not reset here. The ball still falls at about 6.9 after fifteen free steps,
    // so it crosses the gap of 0.1 in one.
    Steps(5);
    EXPECT_EQ(ballHooks->Count("enter"), 1);
    ball->layer = 9;  // a layer change refilters at the next step
    // The ball is touching the floor when its layer changes, so the new filter has to end a live
    // contact and report its Exit.
    physics().IgnoreLayerCollision(9, 0);
    Steps(2);
    EXPECT_EQ(ballHooks->Count("exit"), 1);
}

TEST_F(Contacts, TriggersSenseWithoutPushing) {
    // Set before the first step, so the pair starts as a trigger and no collision Enter may
    // appear.
    floor->GetComponent<Collider2D>()->SetIsTrigger(true);
    Steps(5);
    EXPECT_EQ(ballHooks->Count("trigger enter"), 1);
    EXPECT_EQ(floorHooks->Count("trigger enter"), 1);
    EXPECT_EQ(floorHooks->First("trigger enter")->other, "ball");
    EXPECT_EQ(ballHooks->Count("enter"), 0);
    EXPECT_GT(ballHooks->Count("trigger stay"), 0);
    // After 25 steps in all the ball is near y = -2.7. Its top is then below the floor's underside
    // at -1, so it has left the trigger.
    Steps(20);
    EXPECT_LT(ball->transform().position().y, -1.5f);
    EXPECT_EQ(ballHooks->Count("trigger exit"), 1);
}

TEST_F(Contacts, TurningATouchingColliderIntoATriggerEndsOneKindAndBeginsTheOther) {
    Steps(10);
    ASSERT_EQ(ballHooks->Count("enter"), 1);
    floor->GetComponent<Collider2D>()->SetIsTrigger(true);
    Steps(1);
    EXPECT_EQ(ballHooks->Count("exit"), 1);
    EXPECT_EQ(ballHooks->Count("trigger enter"), 1);
    // Read after the step that changed the kind of contact, so that only Stays from later steps
    // could raise the count.
    int stays = ballHooks->Count("stay");
    Steps(1);
    EXPECT_EQ(ballHooks->Count("stay"), stays) << "no collision stays once it is a trigger";
}

TEST_F(Contacts, DestroyingFromInsideAHookIsSafe) {
    // Each action runs inside the floor's Enter hook and removes a different part of the contact
    // that is being reported.
    struct Case {
        const char* name;
        std::function<void(Contacts&, const Collision2D&)> action;
    };
    const Case cases[] = {
        {"Destroy the other object", [](Contacts&, const Collision2D& c) { Destroy(c.gameObject()); }},
        {"DestroyImmediate the other object",
         [](Contacts&, const Collision2D& c) { DestroyImmediate(c.gameObject()); }},
        {"DestroyImmediate the own collider",
         [](Contacts&, const Collision2D& c) { DestroyImmediate(c.otherCollider); }},
        {"DestroyImmediate the other body only",
         [](Contacts&, const Collision2D& c) { DestroyImmediate(c.rigidbody); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameObject* drop = Ball("drop", {5, 0.6f});
        drop->AddComponent<Hooks>();
        Rb(drop)->SetVelocity({0, -4});
        floorHooks->log.clear();
        // The fixture's own ball lands on the same floor, so the action is limited to the dropped
        // one. The lambda holds references to this iteration's variables and is cleared before
        // they go out of scope.
        floorHooks->onEnter = [&](const Collision2D& c) {
            if (c.gameObject() == drop) tc.action(*this, c);
        };
        Steps(10);
        EXPECT_GE(floorHooks->Count("enter"), 1);
        floorHooks->onEnter = nullptr;
        // One case destroys the floor's own collider. It is put back with the same size so that
        // the next case has a floor.
        if (!floor->GetComponent<Collider2D>()) floor->AddComponent<BoxCollider2D>()->SetSize({20, 1});
        // Looked up by name because drop may point at a destroyed object. When only its body or
        // the floor's collider was removed it is still there, and has to go before the next case
        // makes another "drop".
        if (Ref<GameObject> alive = GameObject::Find("drop")) DestroyImmediate(alive.get());
        Steps(2);
    }
}

// A spike that cuts a rope switches the cut piece off inside its hook; the
// piece's other contacts of that step must not reach anyone as a touch by a
// body-less (static) collider.
TEST_F(Contacts, AColliderSwitchedOffByAnEarlierHookHearsNoMoreOfThatStep) {
    // The walls end at 49.9 and start at 50.1, and the plank spans 48.5 to 51.5, so it lands on
    // both together. All of it stands well away from the fixture's floor, which ends at x = 10.
    GameObject* left = Wall("left", {49, -0.5f}, {1.8f, 1});
    GameObject* right = Wall("right", {51, -0.5f}, {1.8f, 1});
    GameObject* plank = GameObject::Create("plank");
    plank->transform().SetPosition({50, 0.3f});
    plank->AddComponent<Rigidbody2D>()->SetVelocity({0, -4});
    plank->AddComponent<BoxCollider2D>()->SetSize({3, 0.4f});
    // Keeps the body each hook was given; a report made after the plank lost its body would show
    // up as an extra entry.
    std::vector<const Rigidbody2D*> seen;
    for (GameObject* wall : {left, right})
        wall->AddComponent<Hooks>()->onEnter = [&](const Collision2D& c) {
            seen.push_back(c.rigidbody);
            c.gameObject()->SetActive(false);
        };
    Steps(10);
    ASSERT_EQ(seen.size(), 1u);  // both walls were touched in one step; the first switched it off
    EXPECT_EQ(seen.front(), Rb(plank));
    EXPECT_FALSE(plank->activeSelf());
}

TEST_F(Contacts, AHookThatThrowsIsLoggedAndTheOthersStillHear) {
    floorHooks->onEnter = [](const Collision2D&) { throw std::runtime_error("spikes misfired"); };
    LogCapture log;
    Steps(10);
    EXPECT_TRUE(log.Contains("OnCollisionEnter2D of Hooks on 'floor' threw: spikes misfired"));
    EXPECT_EQ(ballHooks->Count("enter"), 1);
    // The throwing object stays registered: later steps still bring it Stay calls.
    EXPECT_GT(floorHooks->Count("stay"), 0);
}

TEST_F(Contacts, EdgePointsRefreshedInPlaceKeepTheContact) {
    GameObject* rod = GameObject::Create("rod");
    rod->transform().SetPosition({-3, 0.5f});
    rod->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    auto* edge = rod->AddComponent<EdgeCollider2D>();
    auto* hooks = rod->AddComponent<Hooks>();
    GameObject* box = Ball("box", {-3, 0.4f}, 0.2f);
    // Without gravity the small ball stays against the edge. It starts 0.1 below the rod with a
    // radius of 0.2, so they touch from the beginning.
    Rb(box)->SetGravityScale(0);
    ASSERT_TRUE(edge->SetPoints({{-1, 0}, {1, 0}}));
    Steps(2);
    ASSERT_EQ(hooks->Count("enter"), 1);
    for (int i = 0; i < 5; ++i) {
        // The count of points stays at two while the edge tilts, so the contact must live on with
        // no new Enter or Exit. The last pass, i = 4, puts the ends at 0.04 and -0.04, hence the
        // extent checked below.
        edge->SetPoints({{-1, 0.01f * i}, {1, -0.01f * i}});
        Steps(1);
    }
    EXPECT_EQ(hooks->Count("enter"), 1);
    EXPECT_EQ(hooks->Count("exit"), 0);
    EXPECT_NEAR(edge->bounds().extents.y, 0.04f, 1e-4f);

    LogCapture log;
    EXPECT_FALSE(edge->SetPoints({{0, 0}}));
    EXPECT_TRUE(log.Contains("EdgeCollider2D on 'rod': needs two or more finite points"));
    // Going from two points to three is accepted as well; the peak at 1 gives a half height of
    // 0.5.
    EXPECT_TRUE(edge->SetPoints({{-1, 0}, {0, 1}, {1, 0}}));
    EXPECT_NEAR(edge->bounds().extents.y, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace knot
