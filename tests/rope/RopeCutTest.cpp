/*
 * Checks what a cut leaves behind: which pieces go, which halves live on, what the knobs are told
 * and how bodies get their mass back. Cut removes the span from the lowest to the highest touched
 * piece; the original rope object keeps the pieces before it, a new rope takes those after it, and
 * a loose knob closes each half at the cut. The tests hold Ref handles, which turn false once
 * their object is destroyed, and run a frame after the cut before testing them. Knob events are
 * recorded as letters and compared straight after Cut.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/Ragdoll.h"
#include "engine/core/Log.h"
#include "engine/physics/Joint2D.h"
#include "rope/MassC.h"
#include "rope/RopeFixture.h"
#include "rope/TipCutInfo.h"

namespace knot::test {
namespace {

// Records a knob's events: "C" connect, "c" connect from a cut, "D" disconnect.
void Record(Connectable& knob, std::string& log) {
    // The listener keeps a reference to log, so the string must outlive the listener. Letters are
    // appended as the events arrive, so comparing the string checks their number as well as their
    // kind.
    knob.OnConnect.AddListener([&log](RopeConnectInfo rc) { log += rc.CuttedRope ? "c" : "C"; });
    knob.OnDisconnect.AddListener([&log](RopeDisconnectInfo) { log += "D"; });
}

class RopeCut : public RopeWorldTest {
  protected:
    // Ten pieces between two nails 2 apart.
    Rope* TenPieces() {
        start = RopeTemplates::CreateNail({-1, 0});
        end = RopeTemplates::CreateNail({1, 0});
        Rope* rope = MakeRope(start, end);
        // Recording starts after the rope is built, so the first connection of the two knobs is
        // not in the logs.
        Record(*start, startLog);
        Record(*end, endLog);
        return rope;
    }
    Connectable* start = nullptr;
    Connectable* end = nullptr;
    std::string startLog, endLog;
};

TEST_F(RopeCut, CutsSplitTheChainAndTellTheKnobs) {
    struct Case {
        const char* what;
        std::vector<int> touched;
        int firstHalf, secondHalf;  // pieces left on each side; -1: no such rope
        const char* startEvents;
        const char* endEvents;
    };
    // The start knob hears nothing while a first half remains, because it is still tied to the
    // same rope object. The end knob gets "c" when a second half takes over, since that is a new
    // rope. A knob whose side has no piece left gets "D". For {7, 2} the order does not matter: 2
    // to 7 go, leaving 0 and 1 on one side, 8 and 9 on the other.
    const Case cases[] = {
        {"first piece", {0}, -1, 9, "D", "c"},
        {"last piece", {9}, 9, -1, "", "D"},
        {"a middle piece", {4}, 4, 5, "", "c"},
        {"two far apart take all between", {7, 2}, 2, 2, "", "c"},
        {"first to last", {0, 9}, -1, -1, "D", "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLog.clear();
        endLog.clear();
        Rope* rope = TenPieces();
        ASSERT_EQ(rope->ropePieces.size(), 10u);
        ASSERT_FLOAT_EQ(rope->ropePieces[0]->Rigid->mass(), 250);
        // The list is copied because Cut changes the rope's own; the copy lets the pieces be
        // checked by their old index afterwards.
        std::vector<Ref<RopePiece>> all = rope->ropePieces, touched;
        for (int i : c.touched)
            touched.push_back(all[static_cast<std::size_t>(i)]);
        // The handle tells whether this very object survives. It must, as the holder of the first
        // half, unless piece 0 was cut.
        Ref<Rope> keep = rope;
        startLog.clear();
        endLog.clear();
        rope->Cut(touched);
        EXPECT_EQ(startLog, c.startEvents);
        EXPECT_EQ(endLog, c.endEvents);
        Frames(1);

        int lo = *std::min_element(c.touched.begin(), c.touched.end());
        int hi = *std::max_element(c.touched.begin(), c.touched.end());
        // The whole closed range from lo to hi is gone, not just the touched pieces: touching 7
        // and 2 also removes 3 to 6.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(static_cast<bool>(all[static_cast<std::size_t>(i)]), i < lo || i > hi) << "piece " << i;

        EXPECT_EQ(static_cast<bool>(keep), c.firstHalf > 0) << "the rope lives while it keeps its first half";
        if (c.firstHalf > 0) {
            EXPECT_EQ(static_cast<int>(keep->ropePieces.size()), c.firstHalf);
            EXPECT_EQ(keep->startCon.get(), start);
            ASSERT_TRUE(keep->endCon);
            EXPECT_NE(keep->endCon.get(), end) << "a loose knob at the cut";
            EXPECT_TRUE(keep->endCon->UsedUp);
            EXPECT_EQ(keep->endCon->connectedRope.get(), keep.get());
            // Between two nails the pieces weighed 250; after a cut they weigh 2.5 in either half,
            // since each now has a free end.
            for (auto& p : keep->ropePieces)
                EXPECT_FLOAT_EQ(p->Rigid->mass(), 2.5f);
        }
        Rope* second = nullptr;
        // The rope that is not the original holds the second half; when the original is gone,
        // whichever rope remains is the second.
        for (Rope* r : Ropes())
            if (r != keep.get()) second = r;
        EXPECT_EQ(second != nullptr, c.secondHalf > 0);
        if (second) {
            EXPECT_EQ(static_cast<int>(second->ropePieces.size()), c.secondHalf);
            EXPECT_EQ(second->endCon.get(), end);
            EXPECT_EQ(end->connectedRope.get(), second);
            EXPECT_NE(second->startCon.get(), start);
            // A piece is tied to the one before it, so the first piece here has lost its partner
            // to the cut and must be tied to the loose knob's body instead.
            EXPECT_EQ(second->ropePieces.front()->springeJoint_->connectedBody(),
                      second->startCon->OwenerRigid.get())
                << "the second half hangs from its loose knob";
            for (auto& p : second->ropePieces) {
                // Pieces of the second half change owner: both ParentRope and the parent transform
                // must name the new rope, or a later cut or destroy would act on the wrong one.
                EXPECT_EQ(p->ParentRope.get(), second);
                EXPECT_EQ(&p->transform().parent()->gameObject(), &second->gameObject());
                EXPECT_FLOAT_EQ(p->Rigid->mass(), 2.5f);
            }
        }
        // Being cut loose does not free a knob for another rope, not even in the cases where it
        // got a "D".
        EXPECT_TRUE(start->UsedUp);
        EXPECT_TRUE(end->UsedUp);
        for (Rope* r : Ropes())
            Destroy(&r->gameObject());
        Destroy(&start->gameObject());
        Destroy(&end->gameObject());
        Frames(1);
    }
}

TEST_F(RopeCut, OnlyPieceLeavesNoRope) {
    start = RopeTemplates::CreateNail({0, 0});
    // A distance of 0.2 is one link, so there is one piece and cutting it leaves neither half.
    end = RopeTemplates::CreateNail({0.2f, 0});
    Rope* rope = MakeRope(start, end);
    ASSERT_EQ(rope->ropePieces.size(), 1u);
    Record(*start, startLog);
    Record(*end, endLog);
    rope->Cut({rope->ropePieces[0]});
    Frames(1);
    EXPECT_TRUE(Ropes().empty());
    EXPECT_EQ(startLog, "D");
    EXPECT_EQ(endLog, "D");
    EXPECT_FALSE(start->isConnected());
    EXPECT_TRUE(start->UsedUp) << "a knob is used once per level";
}

TEST_F(RopeCut, HalvesFallAwayFromTheCut) {
    Rope* rope = TenPieces();
    rope->Cut({rope->ropePieces[4]});
    Steps(60);
    ASSERT_EQ(Ropes().size(), 2u);
    for (Rope* r : Ropes()) {
        // The half that still has start as its start knob is loose at its end; the other one is
        // loose at its start.
        Connectable* loose = r->startCon.get() == start ? r->endCon.get() : r->startCon.get();
        EXPECT_LT(loose->position().y, -0.6f) << "the free end drops";
        // In the second half the front piece is the lowest, five links of 0.2 or about 1.0 below
        // the nail. The limit of -1.3 allows for some stretch but not for a half that has come off
        // its knob.
        EXPECT_GT(r->ropePieces.front()->transform().position().y, -1.3f) << "and still hangs by its knob";
    }
}

TEST_F(RopeCut, HingeHalvesHangFromTheirLooseKnobs) {
    start = RopeTemplates::CreateNail({-1, 0});
    end = RopeTemplates::CreateNail({1, 0});
    Rope* rope = MakeRope(start, end, 0, 0, [](Rope& r) { r.JointType = JointTypes::Hinge; });
    rope->Cut({rope->ropePieces[4]});
    Steps(100);
    ASSERT_EQ(Ropes().size(), 2u);
    for (Rope* r : Ropes()) {
        // The second half is a new rope, so it must take over the joint type from the one that was
        // cut.
        EXPECT_EQ(r->JointType, JointTypes::Hinge);
        for (auto& p : r->ropePieces)
            EXPECT_TRUE(p->hingeJoint_->isHolding());
        // Each half hangs straight down from its nail, its loose knob at the bottom.
        Connectable* loose = r->startCon.get() == start ? r->endCon.get() : r->startCon.get();
        EXPECT_GT(loose->position().y, -1.2f) << "the loose knob is held, not dropped";
        EXPECT_LT(loose->position().y, -0.4f);
    }
}

// A knob that holds two ready-made ropes remembers only the last; a tip cut
// of the first must still find it whole, and neither once it is cut.
TEST_F(RopeCut, ATipCutFindsEachOfTwoRopesOnOneKnob) {
    Connectable* shared = RopeTemplates::CreateNail({0, 0});
    Connectable* left = RopeTemplates::CreateNail({-2, 0});
    Connectable* right = RopeTemplates::CreateNail({2, 0});
    Rope* first = MakeRope(left, shared);
    Rope* second = MakeRope(shared, right);
    // The shared knob's own field names the second rope, so for toFirst that field alone would
    // lead to the wrong one. The knobs of nowhere are both roped, but to different ropes, so there
    // is no whole rope between them.
    TipCutInfo toFirst{left, shared}, toSecond{shared, right}, nowhere{left, right};
    EXPECT_EQ(toFirst.WholeRope(), first);
    EXPECT_EQ(toSecond.WholeRope(), second);
    EXPECT_EQ(nowhere.WholeRope(), nullptr);
    first->Cut({first->ropePieces[first->ropePieces.size() / 2]});
    Frames(1);
    // After the cut a half still hangs from left, but it ends at a loose knob and no longer
    // reaches shared, so it does not count as whole.
    EXPECT_EQ(toFirst.WholeRope(), nullptr);
    EXPECT_EQ(toSecond.WholeRope(), second);
}

TEST_F(RopeCut, AFailedCutIsLoggedAndLeavesTheRope) {
    Rope* rope = TenPieces();
    Rope* other = MakeRope(RopeTemplates::CreateNail({-1, 2}), RopeTemplates::CreateNail({1, 2}));
    LogCapture log;
    // Index 3 exists in both ropes; the piece is refused because of the rope it belongs to. The
    // empty list in the next call is an error too, which makes two.
    rope->Cut({other->ropePieces[3]});
    rope->Cut({});
    EXPECT_EQ(log.errors(), 2);
    EXPECT_TRUE(log.Contains("does not belong to this rope"));
    // A piece destroyed behind the rope's back stops the cut; it does not crash.
    DestroyImmediate(&other->ropePieces[4]->gameObject());
    other->Cut({other->ropePieces[5]});
    EXPECT_EQ(log.errors(), 3);
    EXPECT_TRUE(log.Contains(
        "while tying a loose knob to the first half: the last piece of the first half no longer exists"));
    EXPECT_EQ(rope->ropePieces.size(), 10u);
    // The refused cuts must not have sent events, since listeners would then act on a cut that
    // never took place.
    EXPECT_EQ(startLog + endLog, "");
    Frames(1);
    EXPECT_EQ(Ropes().size(), 2u);
}

TEST_F(RopeCut, KnobConnectionAndEventLists) {
    // No listeners: only the knob's own fields change.
    Connectable* a = RopeTemplates::CreateNail({0, 0});
    Connectable* b = RopeTemplates::CreateNail({1, 0});
    Rope* rope = MakeRope(a, b);
    EXPECT_TRUE(a->UsedUp);
    EXPECT_TRUE(a->isConnected());
    EXPECT_FALSE(a->knob->activeSelf()) << "connecting hides the marker";
    // Only this knob lets go. The rope still exists, so b, which was not told, stays connected
    // until the rope itself is destroyed.
    a->Disconnect({});
    EXPECT_FALSE(a->isConnected());
    EXPECT_TRUE(a->UsedUp);
    // A destroyed rope counts as none although the field still names it.
    EXPECT_TRUE(b->isConnected());
    Destroy(&rope->gameObject());
    Frames(1);
    EXPECT_FALSE(b->isConnected());
    // raw() still gives the stored pointer after the rope is gone, so testing it for null says
    // nothing about being connected.
    EXPECT_FALSE(b->connectedRope.raw() == nullptr);
}

TEST_F(RopeCut, MassCompanionWeighsTheBodyWhileRoped) {
    Rigidbody2D* crate = Body("crate", {1, 0}, RigidbodyType2D::Dynamic);
    crate->SetMass(3);
    Rigidbody2D* lid = Body("lid", {1, 0.5f}, RigidbodyType2D::Dynamic);
    lid->SetMass(1);
    auto* mass = crate->gameObject().AddComponent<MassC>();
    mass->massType = MassTypes::OtherObject;
    // The crate is in the list itself; the companion weighs the listed bodies, not simply the one
    // it sits on. While roped they weigh ten times as much: 3 becomes 30 and 1 becomes 10.
    mass->otherObj_EffectedRigids = {crate, lid};

    mass->OnDisconnectedFromRope({});
    EXPECT_FLOAT_EQ(crate->mass(), 3) << "nothing recorded yet: nothing to restore";
    mass->OnConnectedToRope({false});
    EXPECT_FLOAT_EQ(crate->mass(), 30);
    EXPECT_FLOAT_EQ(lid->mass(), 10);
    lid->SetMass(7);  // someone else changes it; the recorded mass wins on restore
    // The second connection works from the recorded mass of 1 and gives 10. Starting from the
    // current 7 would give 70, and repeated connections would keep multiplying the weight.
    mass->OnConnectedToRope({false});
    EXPECT_FLOAT_EQ(lid->mass(), 10) << "recorded once, from the first connection";
    // A connection that comes from a cut restores the recorded masses, just as a disconnection
    // does.
    mass->OnConnectedToRope({true});
    EXPECT_FLOAT_EQ(crate->mass(), 3);
    EXPECT_FLOAT_EQ(lid->mass(), 1);
    mass->OnConnectedToRope({false});
    mass->OnDisconnectedFromRope({});
    EXPECT_FLOAT_EQ(crate->mass(), 3);

    // The ragdoll branch weighs only the chosen limbs.
    Rigidbody2D* hand = Body("hand", {3, 0}, RigidbodyType2D::Dynamic);
    Rigidbody2D* leg = Body("leg", {3, -1}, RigidbodyType2D::Dynamic);
    hand->SetMass(0.5f);
    leg->SetMass(2);
    auto* ragdoll = GameObject::Create("ragdoll")->AddComponent<Ragdoll>();
    ragdoll->BodyRigids = {hand, leg};
    ragdoll->alreadyInited = false;
    ragdoll->Init();
    auto* limbs = hand->gameObject().AddComponent<MassC>();
    limbs->ragdoll = ragdoll;
    // Both limbs are in the ragdoll, but only hand is chosen: it goes from 0.5 to 5 while leg
    // stays at 2.
    limbs->ragdoll_effectedLimbs = {hand};
    limbs->OnConnectedToRope({false});
    EXPECT_FLOAT_EQ(hand->mass(), 5);
    EXPECT_FLOAT_EQ(leg->mass(), 2);
    limbs->OnConnectedToRope({true});
    EXPECT_FLOAT_EQ(hand->mass(), 0.5f);
    limbs->OnConnectedToRope({false});
    limbs->OnDisconnectedFromRope({});
    EXPECT_FLOAT_EQ(hand->mass(), 0.5f);
}

TEST_F(RopeCut, MiddleCutTellsTheEndBodyItsRopeWasCut) {
    // A crate at the far end goes back to its own weight although the second half still holds it.
    Connectable* nail = RopeTemplates::CreateNail({0, 0});
    Rigidbody2D* crate = Body("crate", {1.2f, 0}, RigidbodyType2D::Dynamic);
    crate->SetMass(2);
    Connectable* knob = RopeTemplates::CreateKnob(*crate, {1.2f, 0});
    auto* mass = crate->gameObject().AddComponent<MassC>();
    mass->massType = MassTypes::OtherObject;
    mass->otherObj_EffectedRigids = {crate};
    // The listeners must be in place before MakeRope, because the connection made there is what
    // raises the crate from 2 to 20.
    knob->OnConnect.AddListener(Ref<MassC>(mass), &MassC::OnConnectedToRope);
    knob->OnDisconnect.AddListener(Ref<MassC>(mass), &MassC::OnDisconnectedFromRope);
    Rope* rope = MakeRope(nail, knob);
    EXPECT_FLOAT_EQ(crate->mass(), 20);
    EXPECT_FLOAT_EQ(rope->ropePieces[0]->Rigid->mass(), 50) << "one end moves: no heavy rope";
    // Cutting piece 2 leaves a second half, so the knob receives a connection marked as coming
    // from a cut and no disconnection. That mark alone brings the crate back to 2.
    rope->Cut({rope->ropePieces[2]});
    EXPECT_FLOAT_EQ(crate->mass(), 2);
}

}  // namespace
}  // namespace knot::test
