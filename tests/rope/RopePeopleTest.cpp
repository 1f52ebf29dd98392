/*
 * Checks how ropes and characters collide in a level loaded from JSON text: a rope must hold up a
 * person who is not tied to it and pass through one who is. Boot writes the text to a temporary
 * file, loads the scene through the level builder and starts play, and the level makes its ropes
 * from premadeRopes. The tests find characters by entity id, gather their limb colliders and ask
 * the physics world which of these the rope's pieces ignore. The same questions are asked again of
 * both halves after a cut.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/Health.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "content/MainScene.h"
#include "content/level/LevelBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/FileIO.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// The real main scene and one level scene read from a level file, with the
// ropes the level makes itself.
class RopesAndPeople : public ::testing::Test {
  protected:
    void Boot(const std::string& text) {
        // Captured by value in the scene builder below, which runs later, when the scene is
        // loaded. The file has to be written before that.
        const auto file = data.path() / "1-People.json";
        ASSERT_TRUE(WriteFileAtomically(file, text));
        engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
        engine->sceneManager().SetBuildList(
            {{"content/scenes/MainScene.json", BuildMainScene},
             {"content/levels/1-People.json", [file](Scene& s) { level::BuildLevelScene(s, file); }}});
        engine->sceneManager().LoadScene("MainScene");
        for (int i = 0; i < 200 && !(LevelManager::Instance && LevelManager::Instance->waitingForTap); ++i)
            Frames(1);
        ASSERT_TRUE(LevelManager::Instance) << "the level did not load";
        LevelManager::Instance->OnLevelStartStuff();  // the player's tap
    }
    // Ends the scene while the data directory still exists; characters and ropes found by a test
    // are gone after this.
    void TearDown() override { engine.reset(); }
    void Frames(int n) { engine->RunFrames(n, 1.0 / 60.0); }

    // Relies on the builder naming a character's object after its entity id; returns null if no
    // name matches.
    static CharacterC* Character(const std::string& id) {
        for (CharacterC* c : FindObjectsOfType<CharacterC>())
            if (c->gameObject().name == id) return c;
        return nullptr;
    }
    // Collects colliders, not body parts: a part with two colliders adds two entries, so counts
    // are compared with the size of this list.
    static std::vector<Collider2D*> Limbs(CharacterC& c) {
        std::vector<Collider2D*> out;
        for (const Ref<RagdollPart>& part : c.Ragdoll_->BodyParts)
            for (Collider2D* col : part->gameObject().GetComponents<Collider2D>())
                out.push_back(col);
        return out;
    }
    // How many of the rope's pieces pass through each of these colliders
    // (capsule and edge both ignored), out of the rope's piece count.
    static int PassedLimbs(const Rope& rope, const std::vector<Collider2D*>& colliders) {
        const Physics2D& physics = Physics2D::Get();
        // Counts colliders. One scores when each piece ignores it with both of its shapes, so a
        // single piece that still collides makes it score nothing. The result equals the list size
        // when the whole rope passes through the whole body.
        int passed = 0;
        for (Collider2D* c : colliders) {
            bool all = true;
            for (const Ref<RopePiece>& p : rope.ropePieces)
                all = all && physics.GetIgnoreCollision(*c, *p->capsuleCollider_) &&
                      physics.GetIgnoreCollision(*c, *p->edgeCollider);
            passed += all;
        }
        return passed;
    }
    static bool PassesThrough(const Rope& rope, const Rigidbody2D& body) {
        std::vector<Collider2D*> colliders = body.gameObject().GetComponentsInChildren<Collider2D>();
        // The empty check matters: a body without colliders would otherwise pass as 0 == 0.
        return !colliders.empty() && PassedLimbs(rope, colliders) == static_cast<int>(colliders.size());
    }

    TempDir data;
    std::unique_ptr<Engine> engine;
};

TEST_F(RopesAndPeople, ARopeBetweenTwoNailsCatchesAFallingGirl) {
    // She drops from 3 above a rope stretched across the view; the bottom
    // hazard waits below for anyone the rope lets through.
    Boot(R"({
      "LevelManager": {"AutoTimeSlow": false, "HasTip": false, "winLoseCheckDelay": 60},
      "RopeManager": {"premadeRopes": [{"StartCon": "left", "EndCon": "right"}]},
      "entities": [
        {"id": "left", "type": "nail", "position": [-2.6, 0]},
        {"id": "right", "type": "nail", "position": [2.6, 0]},
        {"id": "girl", "type": "character", "look": "girl", "position": [0.2, 3]}
      ]
    })");
    CharacterC* girl = Character("girl");
    ASSERT_TRUE(girl);
    Rigidbody2D* pelvis = girl->Ragdoll_->Pelvis.get();
    // Gives the level a few frames to make its premade rope before it is looked up.
    Frames(3);
    std::vector<Rope*> ropes = FindObjectsOfType<Rope>();
    ASSERT_EQ(ropes.size(), 1u);
    EXPECT_EQ(PassedLimbs(*ropes[0], Limbs(*girl)), 0) << "she is tied to neither end";
    const float startY = pelvis->position().y;

    // 240 frames are 4 s of game time, enough for the drop and for the swinging to die down. The
    // checks work together: the height shows that she fell but stayed near the nails' level of y =
    // 0, and the low speed rules out catching her in mid-fall.
    Frames(240);
    EXPECT_LT(pelvis->position().y, startY - 1) << "she fell";
    EXPECT_GT(pelvis->position().y, -1.2f) << "the rope holds her up, with no more than a sag";
    EXPECT_LT(std::abs(pelvis->velocity().y), 0.5f) << "and she has come to rest on it";
    EXPECT_TRUE(girl->Health_->IsAlive());
}

TEST_F(RopesAndPeople, ARopeTiedToAHandPassesThroughThatPersonOnlyAndEachHalfOfACutKeepsTheRule) {
    Boot(R"({
      "LevelManager": {"AutoTimeSlow": false, "HasTip": false, "winLoseCheckDelay": 60},
      "EnvC": {"bottomDanger": false},
      "RopeManager": {"premadeRopes": [{"StartCon": "nail", "EndCon": "boy.rightHand"}]},
      "entities": [
        {"id": "nail", "type": "nail", "position": [-1, 5]},
        {"id": "boy", "type": "character", "look": "boy", "position": [-1, 2]},
        {"id": "girl", "type": "character", "look": "girl", "position": [2, 2]}
      ]
    })");
    CharacterC* boy = Character("boy");
    CharacterC* girl = Character("girl");
    ASSERT_TRUE(boy && girl);
    Frames(3);
    std::vector<Rope*> ropes = FindObjectsOfType<Rope>();
    ASSERT_EQ(ropes.size(), 1u);
    Rope* rope = ropes[0];
    // Keeps both halves non-empty after the middle piece is removed: with 8 pieces, index 4 goes
    // and leaves 4 and 3. A half without pieces would seem to pass through everything in
    // PassedLimbs.
    ASSERT_GE(rope->ropePieces.size(), 8u);
    const std::vector<Collider2D*> boyLimbs = Limbs(*boy), girlLimbs = Limbs(*girl);
    const int boyCount = static_cast<int>(boyLimbs.size());
    EXPECT_EQ(PassedLimbs(*rope, boyLimbs), boyCount) << "every limb of the boy it is tied to";
    EXPECT_EQ(PassedLimbs(*rope, girlLimbs), 0) << "and nobody else";

    // A cut in the middle: the upper half now ends in a loose knob and meets
    // the boy again; the lower half still hangs from his hand.
    Connectable* nail = rope->startCon.get();
    std::vector<Ref<RopePiece>> middle{rope->ropePieces[rope->ropePieces.size() / 2]};
    rope->Cut(middle);
    Frames(1);
    Rope* upper = nullptr;
    Rope* lower = nullptr;
    // The half that starts at the nail is the upper one; the other must start at its new loose
    // knob and end at the hand.
    for (Rope* r : FindObjectsOfType<Rope>())
        (r->startCon.get() == nail ? upper : lower) = r;
    ASSERT_TRUE(upper && lower);
    ASSERT_EQ(lower->endCon.get(), boy->rightHandCon.get());
    // The ignore rule follows the ends of each half: the upper one has lost its tie to the boy and
    // must collide with him, while the lower one keeps it.
    EXPECT_EQ(PassedLimbs(*upper, boyLimbs), 0);
    EXPECT_EQ(PassedLimbs(*lower, boyLimbs), boyCount);
    for (Rope* half : {upper, lower})
        EXPECT_EQ(PassedLimbs(*half, girlLimbs), 0);
    // Each half also passes through the knobs at its own ends. The last check shows that this does
    // not extend to the knob of the other half.
    EXPECT_TRUE(PassesThrough(*upper, *nail->OwenerRigid));
    EXPECT_TRUE(PassesThrough(*upper, *upper->endCon->OwenerRigid)) << "its own loose knob";
    EXPECT_TRUE(PassesThrough(*lower, *lower->startCon->OwenerRigid)) << "its own loose knob";
    EXPECT_FALSE(PassesThrough(*lower, *upper->endCon->OwenerRigid)) << "the other half's loose knob";
}

}  // namespace
}  // namespace knot::test
