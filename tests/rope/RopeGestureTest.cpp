/*
 * Drives rope gestures with a scripted pointer and checks what they leave in the scene: strokes
 * that cut hanging ropes, and drags that show a guide line past walls. Tip lines and ribbons are
 * checked as well, the ribbon in a bare physics world. The level fixtures store a hook that
 * creates the nails and walls, Boot runs it, and the test then reads ropes, colours and line
 * points after each frame.
 */
#include <gtest/gtest.h>

#include "engine/physics/Joint2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "rope/BlockRopeVisualM.h"
#include "rope/KnobMask.h"
#include "rope/Ribbon.h"
#include "rope/RopeFixture.h"
#include "rope/RopeInput.h"
#include "rope/RopePreviewManager.h"
#include "rope/TipPreviewLineRope.h"

namespace knot::test {
namespace {

// Sums over all ropes, so splitting a rope does not change the total by itself; a drop is the
// number of pieces that cuts removed.
int PieceTotal() {
    int n = 0;
    for (Rope* r : FindObjectsOfType<Rope>(false))
        n += static_cast<int>(r->ropePieces.size());
    return n;
}

// Deep U-shaped ropes hung from pairs of nails, in the level's normal time.
class Swipe : public RopeLevelTest {
  protected:
    // May be called once per case. Rope i hangs around x = -1.2 + 2.4i, so the first has nails at
    // -1.7 and -0.7 and the second at 0.7 and 1.7.
    void Hang(int ropes) {
        canCut = true;
        buildLevel = [this, ropes] {
            for (int i = 0; i < ropes; ++i) {
                float x = -1.2f + 2.4f * static_cast<float>(i);
                nails.push_back(
                    {RopeTemplates::CreateNail({x - 0.5f, 2}), RopeTemplates::CreateNail({x + 0.5f, 2})});
            }
        };
        // The hook appends, and the old entries point into the engine that Boot is about to
        // destroy.
        nails.clear();
        Boot();
        for (auto& [l, r] : nails)
            rm->createRope(l, r, true, 12);  // 17 pieces over a gap of 1
        // Leaves the drawing phase out, since a stroke made there would not cut.
        level().PlayingInNormalTime();
        Frames(60);  // the ropes hang down
    }
    std::vector<std::pair<Connectable*, Connectable*>> nails;
};

TEST_F(Swipe, EachRopeCrossedIsCutOncePerFrame) {
    struct Case {
        const char* what;
        int ropes;
        std::vector<Vec2> path;  // press at the first point, one frame per later point
        int ropesAfter, piecesCut;
        bool overInterface = false;
    };
    // The downward stroke at x = -1.2 runs midway between the nails and meets the bottom of the U
    // once. The stroke at y = 1.5 meets both arms in one frame, yet one piece goes and two ropes
    // remain. Over two ropes the same rule gives two pieces and four ropes.
    const Case cases[] = {
        {"holding still on a rope", 1, {{-1.2f, 1.2f}, {-1.2f, 1.2f}, {-1.2f, 1.2f}}, 1, 0},
        {"a stroke down through the U", 1, {{-1.2f, 3}, {-1.2f, -1}}, 2, 1},
        {"a stroke across both arms of the U", 1, {{-2.5f, 1.5f}, {0.1f, 1.5f}}, 2, 1},
        {"one stroke across two ropes", 2, {{-2.5f, 1.5f}, {2.5f, 1.5f}}, 4, 2},
        {"over the interface", 1, {{-1.2f, 3}, {-1.2f, -1}}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hang(c.ropes);
        const int before = PieceTotal();
        RopeInput::IsPointerOverUIObject = [&c] { return c.overInterface; };
        Press(c.path[0]);
        EXPECT_EQ(PieceTotal(), before) << "the first frame of a press cuts nothing";
        for (std::size_t i = 1; i < c.path.size(); ++i) {
            MoveTo(c.path[i]);
            // Both halves show in the frame of the cut: no rope blinks out.
            for (Rope* r : Ropes()) {
                ASSERT_TRUE(r->lineRnderer);
                EXPECT_TRUE(r->lineRnderer->enabled());
                // A line has two points more than its rope has pieces. An uncut rope of 17 pieces
                // shows 19 points; after one cut the halves share 16 pieces and show 20 points
                // between them.
                EXPECT_EQ(r->lineRnderer->positionCount(), static_cast<int>(r->ropePieces.size()) + 2);
            }
        }
        Release(c.path.back());
        EXPECT_EQ(static_cast<int>(Ropes().size()), c.ropesAfter);
        EXPECT_EQ(before - PieceTotal(), c.piecesCut);
    }
}

TEST_F(Swipe, NoCutsWhileRopesMayStillBeDrawnOrTheLevelForbidsIt) {
    Hang(1);
    // Hang has just allowed cutting, so this flag is the one difference from the stroke that cuts
    // in the test above.
    level().CanCut = false;
    Press({-1.2f, 3});
    MoveTo({-1.2f, -1});
    Release({-1.2f, -1});
    EXPECT_EQ(Ropes().size(), 1u);

    // The drawing phase: the stroke draws, it does not cut.
    canCut = true;
    // Assigns the list instead of appending, which drops the nails of the previous engine. The
    // positions are those of Hang(1).
    buildLevel = [this] {
        nails = {{RopeTemplates::CreateNail({-1.7f, 2}), RopeTemplates::CreateNail({-0.7f, 2})}};
    };
    Boot();
    rm->createRope(nails[0].first, nails[0].second, true, 12);
    StartDrawing();
    Frames(30);
    Press({-1.2f, 3});
    MoveTo({-1.2f, -1});
    Release({-1.2f, -1});
    // The stroke starts and ends away from the nails, so it should neither split the rope nor add
    // one.
    EXPECT_EQ(Ropes().size(), 1u);
}

// A drag from nail A towards the right past walls that show when they block.
class Preview : public RopeLevelTest {
  protected:
    // Only stores the hook. wallsAt is read when Boot runs it, so a test fills the list before
    // booting; markers then follow the order of wallsAt.
    void SetUp() override {
        buildLevel = [this] {
            a = RopeTemplates::CreateNail({-2, 0});
            b = RopeTemplates::CreateNail({2, -2});
            for (float x : wallsAt) {
                GameObject* wall = Wall("wall", {x, 0}, {0.2f, 1});
                auto* look = wall->AddComponent<SpriteRenderer>();
                look->color = {0.5f, 0.5f, 0.5f};
                auto* marker = wall->AddComponent<BlockRopeVisualM>();
                marker->sps = {look};
                marker->blockedColor = {1, 0, 0};
                markers.push_back(marker);
            }
        };
    }
    RopePreviewManager& preview() { return *RopePreviewManager::Instance; }
    // One entry per dash, in order from the start knob, judged by the dash's start colour.
    std::vector<bool> RedDashes() {
        std::vector<bool> red;
        for (auto& d : preview().toMouseLines)
            red.push_back(d->startColor == RopePreviewManager::kBlockedColor);
        return red;
    }
    Color Look(std::size_t i) { return markers[i]->sps[0]->color; }

    std::vector<float> wallsAt;
    std::vector<BlockRopeVisualM*> markers;
    Connectable* a = nullptr;
    Connectable* b = nullptr;
};

TEST_F(Preview, GuideTurnsRedFromTheFirstBlockedDashAndReddensTheNearestBlocker) {
    wallsAt = {0, 1};
    Boot();
    StartDrawing();
    Press({-2, 0});
    ASSERT_EQ(preview().startCon.get(), a);
    EXPECT_TRUE(preview().IsShowingPreview());
    MoveTo({2, 0});
    const std::size_t n = preview().toMouseLines.size();
    // The drag is 4 long, so a dash covers about 0.286. Dash 5 ends near x = -0.286, short of the
    // wall's face at -0.1; dash 6 ends at 0, inside the wall.
    ASSERT_EQ(n, 14u);
    std::vector<bool> red = RedDashes();
    // Dash i spans x from -2 + 4i/14; the wall at 0 (0.1 thick each side) falls in dash 6.
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(red[i], i >= 6) << "dash " << i;
    EXPECT_EQ(preview().toMouseLines[0]->startColor, RopePreviewManager::kClearColor);
    EXPECT_EQ(preview().toMouseLines[0]->GetPosition(0), (Vec3{-2, 0, 0}));
    EXPECT_EQ(Look(0), (Color{1, 0, 0})) << "the nearest blocker is reddened";
    EXPECT_EQ(Look(1), (Color{0.5f, 0.5f, 0.5f})) << "only the nearest";
    EXPECT_EQ(preview().toConLine->positionCount(), 0) << "no knob to end on here";
    EXPECT_TRUE(preview().toMouseLineParent->gameObject().activeSelf());
    EXPECT_TRUE(KnobMask::Instance->sm->enabled());

    // The line drops 2 over a width of 4, so it is at y = -1 when x = 0, while the walls reach
    // down to -0.5.
    MoveTo({2, -2});  // over knob B, on a clear line below the walls
    for (bool r : RedDashes())
        EXPECT_FALSE(r);
    EXPECT_EQ(Look(0), (Color{0.5f, 0.5f, 0.5f}));
    ASSERT_EQ(preview().toConLine->positionCount(), 2);
    EXPECT_EQ(preview().toConLine->GetPosition(1), (Vec3{2, -2, 0}));

    // Back across the walls, so that a blocker is red again and the check after the release tests
    // the release itself.
    MoveTo({2, 0});
    Release({2, 0});
    EXPECT_FALSE(preview().IsShowingPreview());
    EXPECT_FALSE(preview().toMouseLineParent->gameObject().activeSelf());
    EXPECT_EQ(preview().toConLine->positionCount(), 0);
    EXPECT_FALSE(KnobMask::Instance->sm->enabled());
    EXPECT_EQ(Look(0), (Color{0.5f, 0.5f, 0.5f})) << "released: every blocker restored";
}

// The wall covers x from -1.95 to -1.75 and the first dash runs from -2 to about -1.71, so even
// dash 0 is blocked.
TEST_F(Preview, AGuideBlockedAtOnceIsRedThroughout) {
    wallsAt = {-1.85f};
    Boot();
    StartDrawing();
    Press({-2, 0});
    MoveTo({2, 0});
    for (bool r : RedDashes())
        EXPECT_TRUE(r);
    Release({2, 0});
}

TEST_F(Preview, TipLinesShowWhileRopesMayBeDrawn) {
    Boot();
    TipPreviewLineRope* tip = RopeTemplates::CreateTipLine({a, b});
    tip->AlphaForAnimation = 0.4f;
    Frames(1);
    LineRenderer& line = *tip->lineRenderer;
    ASSERT_EQ(line.positionCount(), 2);
    EXPECT_EQ(line.GetPosition(0), (Vec3{-2, 0, 0}));
    EXPECT_EQ(line.GetPosition(1), (Vec3{2, -2, 0}));
    EXPECT_FLOAT_EQ(line.startColor.a, 0.4f);
    EXPECT_FLOAT_EQ(line.endColor.a, 0.4f);
    // With no ropes left the tip line loses its points; raising the count brings them back a frame
    // later.
    rm->RopeCount = 0;
    Frames(1);
    EXPECT_EQ(line.positionCount(), 0) << "the allowance is used up";
    rm->RopeCount = 1;
    Frames(1);
    EXPECT_EQ(line.positionCount(), 2);
}

class RibbonTest : public RopeWorldTest {};

TEST_F(RibbonTest, ColoursFromHtmlCodesAndPointsThroughTheJoints) {
    struct Case {
        const char* code;
        bool valid;
        Color color;
    };
    // A valid code is '#' and eight hex digits in either case, alpha last: 80 is 128, giving 128 /
    // 255 or about 0.5. A missing '#', six digits or a non-hex digit yields no colour.
    const Case cases[] = {
        {"#FF000080", true, {1, 0, 0, 128 / 255.0f}},
        {"#00ff00ff", true, {0, 1, 0, 1}},
        {"FF000080", false, {}},
        {"#FF0000", false, {}},
        {"#GG000080", false, {}},
    };
    for (const Case& c : cases) {
        auto parsed = Ribbon::ParseHtmlColor(c.code);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.code;
        if (parsed) {
            EXPECT_EQ(*parsed, c.color) << c.code;
        }
    }

    Rigidbody2D* top = Body("top", {0, 0}, RigidbodyType2D::Static, 0.05f);
    std::vector<Ref<SpringJoint2D>> joints;
    Rigidbody2D* previous = top;
    // Builds a chain of three tails, 0.3 apart, each joint tied to the body before it and the
    // first to the static top.
    for (int i = 1; i <= 3; ++i) {
        Rigidbody2D* rb = Body("tail", {0, -0.3f * static_cast<float>(i)}, RigidbodyType2D::Dynamic, 0.05f);
        auto* j = rb->gameObject().AddComponent<SpringJoint2D>();
        j->SetConnectedAnchor({0.1f, 0});
        j->SetConnectedBody(previous);
        joints.push_back(j);
        previous = rb;
    }
    auto* ribbon = top->gameObject().AddComponent<Ribbon>();
    ribbon->linerenderer_ = top->gameObject().AddComponent<LineRenderer>();
    ribbon->joints = joints;
    ribbon->SetStartColor("#11223344");
    // Capture starts after the valid start colour, so the single error counted comes from "red",
    // which leaves the end colour white.
    LogCapture log;
    ribbon->SetEndColor("red");
    EXPECT_EQ(log.errors(), 1);
    Frames(1);
    LineRenderer& line = *ribbon->linerenderer_;
    EXPECT_EQ(line.startColor, *Ribbon::ParseHtmlColor("#11223344"));
    EXPECT_EQ(line.endColor, Color::White());
    ASSERT_EQ(line.positionCount(), 3);
    EXPECT_EQ(line.GetPosition(0), (Vec3{0.1f, 0, 0})) << "the first joint's anchor on its connected body";
    // The last point is the last joint's own position, not its anchor. It is compared with the
    // live transform because the tails are dynamic and have moved during the frame.
    EXPECT_EQ(line.GetPosition(2), joints[2]->transform().position());
}

}  // namespace
}  // namespace knot::test
