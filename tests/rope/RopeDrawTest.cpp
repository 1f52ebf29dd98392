/*
 * Checks the way from a pointer gesture to a rope: finding knobs near a point, testing the path
 * between two knobs, making ready-made ropes and drawing one in the drawing phase. The first group
 * calls RopeManager directly; the second boots a level whose knobs and optional wall come from
 * buildLevel, then drives it with Press, MoveTo and Release. Options such as withWall and
 * autoTimeSlow are set before Boot, the rope allowance after drawing has begun. A finished rope
 * spends the allowance; a gesture that makes none leaves it and the level's phase as they were.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "rope/RopeFixture.h"
#include "rope/RopeInput.h"
#include "rope/RopePreviewManager.h"

namespace knot::test {
namespace {

class KnobSearch : public RopeWorldTest {};

TEST_F(KnobSearch, CandidatesAreFreeActiveKnobsNearestFirst) {
    Rigidbody2D* crate = Body("crate", {-0.1f, 0.1f}, RigidbodyType2D::Dynamic, 0.05f);
    // Without gravity the crate and its knobs stay where they were placed during the frame below,
    // so the distances hold.
    crate->SetGravityScale(0);
    Connectable* nail = RopeTemplates::CreateNail({0.1f, 0});
    Connectable* k1 = RopeTemplates::CreateKnob(*crate, {-0.1f, 0});
    Connectable* k2 = RopeTemplates::CreateKnob(*crate, {0, 0.25f});
    Connectable* far = RopeTemplates::CreateNail({3, 0});
    Frames(1);
    using List = std::vector<Connectable*>;
    // At equal distance the knob hit directly comes before the knobs its body offers.
    EXPECT_EQ(RopeManager::GetConnectablesOrderByNearest({0, 0}, nullptr), (List{nail, k1, k2}));
    // The second argument is a knob to leave out, so a search for an end knob does not return the
    // start.
    EXPECT_EQ(RopeManager::GetConnectablesOrderByNearest({0, 0}, nail), (List{k1, k2}));
    // Pressing anywhere on the crate offers its whole group, nearest first.
    EXPECT_EQ(RopeManager::GetConnectablesOrderByNearest({0, 0.4f}, nullptr), (List{k2, k1}));
    // The two knobs drop out for different reasons: one is used, the other inactive.
    k1->UsedUp = true;
    k2->gameObject().SetActive(false);
    EXPECT_EQ(RopeManager::GetConnectablesOrderByNearest({0, 0}, nullptr), (List{nail}));
    EXPECT_EQ(RopeManager::GetConnectablesOrderByNearest({1.5f, 0}, nullptr), (List{}))
        << "no reach beyond touch";
    EXPECT_EQ(RopeManager::GetConnectablesOrderByNearest({3, 0.1f}, nullptr), (List{far}));
}

TEST_F(KnobSearch, PathTestsStopAtTheEndBodyAndPassOverTheStartBody) {
    // The mask bit matches the layer 9 that box gives its objects; a block on another layer would
    // not be seen.
    const std::uint32_t impassable = 1u << 9;
    auto box = [](const char* name, float x, float width) {
        GameObject* go = GameObject::Create(name);
        go->layer = 9;
        go->transform().SetPosition({x, 0, 0});
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetBodyType(RigidbodyType2D::Static);
        go->AddComponent<BoxCollider2D>()->SetSize({width, 1});
        return rb;
    };
    // The start knob sits at the far side of its own block, the end knob deep inside its block.
    Connectable* start = RopeTemplates::CreateKnob(*box("startBlock", -2, 1), {-2.4f, 0});
    Connectable* end = RopeTemplates::CreateKnob(*box("endBlock", 2, 1), {2.3f, 0});
    Frames(1);
    EXPECT_TRUE(RopeManager::IsPathClear(impassable, start, end));

    struct Case {
        const char* what;
        float wallX;
        bool clear;
    };
    // The path ends at the end block's face at 1.5. A wall at 2.1 is short of the knob at 2.3 but
    // behind that face, so it does not block.
    const Case cases[] = {
        {"a wall between", 0, false},
        {"a wall inside the end block, behind its face", 2.1f, true},
        {"a wall past the end knob", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* wall = &box("wall", c.wallX, 0.1f)->gameObject();
        Frames(1);
        EXPECT_EQ(RopeManager::IsPathClear(impassable, start, end), c.clear);
        EXPECT_EQ(RopeManager::IsPathClear(0, start, end), true) << "nothing is impassable";
        // Unlike IsPathClear, this lists what lies on the whole segment from -3 to 5 in order from
        // its first point, so both blocks and the wall are found wherever the wall stands.
        auto blocks = RopeManager::GetPathBlocks(impassable, {-3, 0}, {5, 0}, nullptr);
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0]->name, "startBlock");
        // Given a start knob, the list leaves out that knob's own block, and three hits become
        // two.
        auto skipping = RopeManager::GetPathBlocks(impassable, {-3, 0}, {5, 0}, start);
        ASSERT_EQ(skipping.size(), 2u);
        EXPECT_NE(skipping[0]->name, "startBlock");
        DestroyImmediate(wall);
    }
}

TEST_F(KnobSearch, PremadeRopesWaitTheirDelayAndKeepTheAllowance) {
    Connectable* a = RopeTemplates::CreateNail({-1, 0});
    Connectable* b = RopeTemplates::CreateNail({0, 0});
    Connectable* c = RopeTemplates::CreateNail({1, 0});
    GameObject* holder = GameObject::Create("RopeManager");
    holder->transform().SetPosition({4, 4, 0});
    auto* rm = holder->AddComponent<RopeManager>();
    rm->RopePrefab = RopeTemplates::RopePrefab();
    rm->delayBeforeMaking = 0.5f;
    // Both ropes use b: a ready-made rope is not refused because its knob is already taken.
    rm->premadeRopes = {{a, b, 0}, {b, c, 2}};
    // Checked before a frame has run: the holder was put at (4, 4), so adding the component is
    // what moves it to the origin.
    EXPECT_EQ(rm->transform().position(), (Vec3{0, 0, 0})) << "ropes are made in world coordinates";
    // At 60 frames to the second, 25 frames are about 0.42 s and still short of the 0.5 s delay;
    // ten more make about 0.58 s.
    Frames(25);
    EXPECT_TRUE(Ropes().empty());
    Frames(10);
    auto ropes = Ropes();
    ASSERT_EQ(ropes.size(), 2u);
    EXPECT_EQ(rm->RopeCount, 1);
    // The knobs b and c are 1 apart, which gives 5 pieces, and the 2 extra make 7. The first rope
    // has no extras, so the count tells the two apart.
    EXPECT_EQ(b->connectedRope->ropePieces.size(), 7u) << "the used knob is tied to the newest rope";
    EXPECT_EQ(ropes[0]->RopeManager_.get(), rm);
}

class RopeDrawing : public RopeLevelTest {
  protected:
    void SetUp() override {
        // withWall is read when the level is built, not here, so a test may set it until it calls
        // Boot. Building again replaces a and b, so older pointers to them must not be kept.
        buildLevel = [this] {
            a = RopeTemplates::CreateNail({-1, 2});
            b = RopeTemplates::CreateNail({1, 2});
            if (withWall) Wall("wall", {0, 2}, {0.1f, 1});
        };
    }
    Connectable* a = nullptr;
    Connectable* b = nullptr;
    bool withWall = false;
};

TEST_F(RopeDrawing, TheLastRopeEndsTheDrawingPhaseInItsReleaseFrame) {
    Boot();
    StartDrawing();
    EXPECT_TRUE(a->knob->activeSelf()) << "the marker shows in the drawing phase";
    Press({-1, 2});
    EXPECT_EQ(rm->startConnectable.get(), a);
    EXPECT_TRUE(rm->IsDrawing());
    MoveTo({0, 2.5f});
    // The release is 0.1 to the side of b and still catches it. The checks that follow run no
    // further frame, so the rope and the change of phase must both come from the release itself.
    Release({1.1f, 2});
    ASSERT_EQ(Ropes().size(), 1u);
    Rope* rope = Ropes()[0];
    EXPECT_EQ(rope->startCon.get(), a);
    EXPECT_EQ(rope->endCon.get(), b);
    EXPECT_EQ(rope->RopeManager_.get(), rm);
    EXPECT_EQ(rope->ropePieces.size(), 10u);
    EXPECT_EQ(rm->RopeCount, 0);
    EXPECT_EQ(level().LevelState(), LevelStates::PlayingNormalTime);
    EXPECT_FALSE(rm->IsDrawing());
    EXPECT_FALSE(rm->endConnectable);
    EXPECT_FALSE(a->knob->activeSelf());
}

TEST_F(RopeDrawing, ARopeDrawnInAlmostFrozenTimeHangsWhenTimeReturns) {
    autoTimeSlow = true;
    Boot();
    Frames(60 * 9);  // normal time, the slide into slow motion, then almost frozen
    ASSERT_EQ(level().LevelState(), LevelStates::PlayingSuperSlowTime);
    ASSERT_LT(Time::timeScale, 0.001);
    Press({-1, 2});
    MoveTo({0, 2});
    Release({1, 2});
    ASSERT_EQ(Ropes().size(), 1u);
    Rope* rope = Ropes()[0];
    // The rope was made while time hardly moved, so its fall is only seen once time runs again;
    // these frames cover the return to normal speed and the sagging.
    Frames(60 * 3);
    EXPECT_DOUBLE_EQ(Time::timeScale, 1);
    float worst = 0, lowest = 2;
    Vec2 previous = a->position();
    for (auto& p : rope->ropePieces) {
        Vec2 at = p->transform().position().xy();
        // Not-a-number has to be caught here: std::max and std::min, as called below, keep their
        // first argument when the second is NaN, so a broken position would slip past both limits.
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
        worst = std::max(worst, Vec2::Distance(previous, at) / rope->lengthOfEachLink);
        lowest = std::min(lowest, at.y);
        previous = at;
    }
    EXPECT_LT(worst, 1.25f);
    EXPECT_LT(lowest, 1.8f) << "the rope sags under its weight";
}

TEST_F(RopeDrawing, GesturesThatMakeNoRope) {
    struct Case {
        const char* what;
        Vec2 press, release;
        bool drawingPhase = true;
        int allowance = 1;
        bool overInterface = false;
        bool wall = false;
        bool oneFrame = false;  // press and release land in the same frame
    };
    const Case cases[] = {
        {"release on the start knob", {-1, 2}, {-1, 2}},
        {"a tap on a knob within one frame", {-1, 2}, {-1, 2}, true, 1, false, false, true},
        {"press on nothing", {0, -2}, {1, 2}},
        {"release on nothing", {-1, 2}, {0, -2}},
        {"before the drawing phase", {-1, 2}, {1, 2}, false},
        {"no allowance left", {-1, 2}, {1, 2}, true, 0},
        {"press over the interface", {-1, 2}, {1, 2}, true, 1, true},
        {"a wall in the way", {-1, 2}, {1, 2}, true, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before Boot, which builds the level for this case.
        withWall = c.wall;
        Boot();
        // Set once drawing has begun: a level that starts with nothing to draw goes to normal time.
        if (c.drawingPhase) StartDrawing();
        rm->RopeCount = c.allowance;
        // Replaced for each case, so the answer of one does not carry over to the next.
        RopeInput::IsPointerOverUIObject = [&c] { return c.overInterface; };
        if (c.oneFrame) {
            input.PointerMove(ToScreen(c.press));
            Frames(1);
            // Down and up are sent with no frame between them, so one frame sees both. The move
            // and the frame before it bring the pointer to the knob first.
            input.PointerDown(ToScreen(c.press));
            input.PointerUp(ToScreen(c.release));
            Frames(1);
        } else {
            Press(c.press);
            Release(c.release);
        }
        Frames(2);
        ASSERT_TRUE(RopePreviewManager::Instance);
        EXPECT_FALSE(RopePreviewManager::Instance->IsShowingPreview()) << "no guide is left behind";
        EXPECT_TRUE(Ropes().empty());
        // A failed gesture must not use up a rope; otherwise the player could run out without
        // having drawn one.
        EXPECT_EQ(rm->RopeCount, c.allowance);
        EXPECT_FALSE(rm->IsDrawing());
        EXPECT_FALSE(a->UsedUp);
        if (c.drawingPhase) {
            // Checked for an allowance of 0 too: once drawing has begun, running a gesture with
            // nothing left does not end the phase.
            EXPECT_EQ(level().LevelState(), LevelStates::PlayingSuperSlowTime);
        }
    }
}

TEST_F(RopeDrawing, MarkersFollowTheLevelPhases) {
    Boot();
    EXPECT_FALSE(a->knob->activeSelf()) << "hidden until the drawing phase";
    EXPECT_FALSE(a->knobmask->activeSelf());
    // Marked before drawing begins, because the markers are switched on at the change of phase.
    b->UsedUp = true;
    StartDrawing();
    EXPECT_TRUE(a->knob->activeSelf());
    EXPECT_TRUE(a->knobmask->activeSelf());
    EXPECT_FALSE(b->knob->activeSelf()) << "a used knob is not offered";
    level().PlayingInNormalTime();
    Frames(1);
    EXPECT_FALSE(a->knob->activeSelf());

    // A level that goes straight to normal time never shows its knobs.
    Boot();
    level().PlayingInNormalTime();
    Frames(3);
    EXPECT_FALSE(a->knob->activeSelf());
}

}  // namespace
}  // namespace knot::test
