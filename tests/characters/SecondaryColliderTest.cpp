/*
 * Checks that the secondary colliders pass physics callbacks on to listeners. In 2D a ball really
 * falls, out of a trigger zone and onto a floor, and the order of the events is compared as a list
 * of words. In 3D the four hooks are called by hand with a known collider.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/SecondaryCollider.h"
#include "characters/SecondaryCollider2D.h"
#include "support/PhysicsFixture.h"

namespace knot {
namespace {

using SecondaryColliders = test::PhysicsTest;

TEST_F(SecondaryColliders, TheFourHooksReachTheirEventLists) {
    Wall("floor", {0, -0.5f}, {10, 1});
    GameObject* zone = Wall("zone", {0, 2}, {1, 1});
    // The ball starts inside this zone, so the trigger events come before it reaches the floor,
    // whose top is at y = 0.
    zone->GetComponent<Collider2D>()->SetIsTrigger(true);
    GameObject* ball = Ball("ball", {0, 2}, 0.25f);
    auto* secondary = ball->AddComponent<SecondaryCollider2D>();
    std::vector<std::string> heard;
    secondary->onCollisionEnter2D.AddListener(
        [&](const Collision2D& c) { heard.push_back("enter " + c.collider->name()); });
    secondary->onCollisionStay2D.AddListener([&](const Collision2D&) {
        // Stay events repeat while the contact lasts; a run of them is recorded once, which keeps
        // the expected list short.
        if (heard.empty() || heard.back() != "stay") heard.push_back("stay");
    });
    secondary->onTriggerEnter2D.AddListener([&](Collider2D& o) { heard.push_back("trigger " + o.name()); });
    secondary->onTriggerStay2D.AddListener([&](Collider2D& o) {
        // Reads back() without checking for an empty list, so it relies on the enter event having
        // been recorded first.
        if (heard.back() != "in " + o.name()) heard.push_back("in " + o.name());
    });
    Steps(60);
    EXPECT_EQ(heard, (std::vector<std::string>{"trigger zone", "in zone", "enter floor", "stay"}));

    // Unbound lists are simply skipped.
    secondary->onCollisionStay2D.RemoveAllListeners();
    Steps(2);
}

TEST_F(SecondaryColliders, The3DTwinForwardsWhatItIsGiven) {
    GameObject* part = GameObject::Create("part");
    auto* col = part->AddComponent<SphereCollider>();
    auto* secondary = part->AddComponent<SecondaryCollider>();
    secondary->Collider_ = col;
    int collisions = 0, triggers = 0;
    // Counts only if the very same collider arrives, so the totals of 2 check the argument of the
    // enter hooks as well as the calls.
    secondary->onCollisionEnter.AddListener([&](const Collision& c) { collisions += c.collider == col; });
    secondary->onCollisionStay.AddListener([&](const Collision&) { ++collisions; });
    secondary->onTriggerEnter.AddListener([&](Collider& c) { triggers += &c == col; });
    secondary->onTriggerStay.AddListener([&](Collider&) { ++triggers; });
    Collision contact{col, {}, {}};
    secondary->OnCollisionEnter(contact);
    secondary->OnCollisionStay(contact);
    secondary->OnTriggerEnter(*col);
    secondary->OnTriggerStay(*col);
    EXPECT_EQ(collisions, 2);
    EXPECT_EQ(triggers, 2);
}

}  // namespace
}  // namespace knot
