/*
 * Checks where boxes end up on the screen once canvas scale, anchors, layout groups and tweens
 * have acted on them. The tests build boxes in canvas units, lay them out through Frames or
 * Canvas::ForceUpdateCanvases, and compare their corners in screen pixels, y upwards. On the
 * fixture's 540 x 960 screen a unit is half a pixel, so expected pixels are half the units. The
 * screen size is shared state, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include "engine/gui/CanvasGroup.h"
#include "engine/gui/GuiFixture.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/Text.h"
#include "engine/platform/Screen.h"
#include "util/BlimvoTween.h"

namespace knot {
namespace {

using test::Box;
using test::Fill;
using test::GuiTest;

// Screen-space box of a RectTransform: (min x, min y, width, height).
Rect ScreenRect(RectTransform& r) {
    // Corners 0 and 2 are diagonally opposite, lower left and upper right, so their difference is
    // the size of a box that is not rotated.
    Vec3 c[4];
    r.GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

void ExpectRect(Rect got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

// The expected factor is the geometric mean of the width and height ratios against 1080 x 1920.
// For 2160 x 960 these are 2 and 0.5, giving sqrt(2 * 0.5) = 1, where a plain average would give
// 1.25.
TEST(CanvasScalerTest, MatchesWidthAndHeightHalfWayOnALogScale) {
    CanvasScaler s;  // not on an object: the formula alone
    struct Case {
        Vec2 screen;
        float scale;
    } cases[] = {
        {{1080, 1920}, 1},
        {{540, 960}, 0.5f},
        {{2160, 3840}, 2},
        {{2160, 960}, 1},  // twice as wide, half as tall
        {{1080, 2400}, std::sqrt(2400.0f / 1920.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen);
        EXPECT_NEAR(s.ScaleFor(c.screen), c.scale, 1e-4f);
    }
}

TEST(CanvasScalerTest, ExpandFitsTheWholeLayoutOnTheScreen) {
    CanvasScaler s;
    s.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    const std::pair<Vec2, float> cases[] = {
        {{1080, 1920}, 1}, {{1280, 720}, 0.375f}, {{1080, 2400}, 1}, {{540, 960}, 0.5f}};
    for (auto [screen, scale] : cases)
        EXPECT_NEAR(s.ScaleFor(screen), scale, 1e-4f) << screen;
}

TEST_F(GuiTest, AnchorsPivotAndSizePlaceBoxesOnScreen) {
    Canvas* canvas = MakeCanvas("Canvas");
    Transform& root = canvas->transform();
    // Canvas units are half a pixel; the canvas is 1080 x 1920 units.
    struct Case {
        const char* what;
        // Size is added to the span between the anchors. In the stretched case -100 leaves 1080 -
        // 100 = 980 units, or 490 px, inset by 25 px on each side.
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455, 100, 50}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {20, -40},
         {200, 100},
         {10, 890, 100, 50}},
        {"bottom-right, pivot centre",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {-100, 50},
         {200, 100},
         {440, 0, 100, 50}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {25, 50, 490, 860}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 300}, {0, 810, 540, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* r = Box(root, c.what, c.anchorMin, c.anchorMax, c.position, c.size);
        // The pivot changes after the box is made and no update is forced, so the corners have to
        // follow the current fields. In the top-left case the pivot lies at (10, 940) and the box
        // hangs 50 px below it, from y 890.
        r->pivot = c.pivot;
        ExpectRect(ScreenRect(*r), c.screen);
    }

    // A child follows its parent's box, and a new screen size re-lays both.
    RectTransform* panel = Box(root, "panel", {0, 0}, {1, 1}, {0, 0}, {-80, -80});
    // The panel covers 20..520 by 20..940 px. This box's centre lies 25 px in from the panel's
    // top-right corner, at (495, 915), so it starts at (470, 890).
    RectTransform* corner = Box(panel->transform(), "corner", {1, 1}, {-50, -50}, {100, 100});
    ExpectRect(ScreenRect(*corner), {470, 890, 50, 50});
    Screen::Set(1080, 1920);  // scale 1 now
    Canvas::ForceUpdateCanvases();
    ExpectRect(ScreenRect(*corner), {940, 1780, 100, 100});
    Screen::Reset();
}

TEST_F(GuiTest, ATweenThatMovesTheTransformIsReadBackIntoTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* r = Box(canvas->transform(), "hand", {0.5f, 0.5f}, {0, 0}, {100, 100});
    Frames(1);
    // The target is in world space, which here matches screen pixels; the box starts at x 270, the
    // middle of the screen.
    r->StartSequence(BlimvoTween::LerpPosition(Ref<Transform>(&r->transform()), {370, 480, 0}, 0.1f));
    Frames(10);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(r->anchoredPosition.x, 200, 0.01f);  // 100 px right is 200 units
    EXPECT_NEAR(r->transform().position().x, 370, 0.01f);
    r->anchoredPosition = {0, 0};
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(r->transform().position().x, 270, 0.01f);
}

TEST_F(GuiTest, LayoutGroupsPlaceTheirActiveChildren) {
    Canvas* canvas = MakeCanvas("Canvas");
    Transform& root = canvas->transform();
    auto kids = [](RectTransform* parent, int n, Vec2 size) {
        std::vector<RectTransform*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Box(parent->transform(), "kid" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, size));
        return out;
    };
    // Row: 400 x 100 units at the bottom-left corner of the screen (0, 0).
    RectTransform* row = Box(root, "row", {0, 0}, {0, 0}, {400, 100});
    row->pivot = {0, 0};
    auto* h = row->gameObject().AddComponent<HorizontalLayoutGroup>();
    h->padding = {10, 10, 10, 10};
    h->spacing = 20;
    h->childAlignment = TextAnchor::MiddleCenter;
    auto r = kids(row, 3, {60, 40});
    r[1]->gameObject().SetActive(false);  // skipped
    Canvas::ForceUpdateCanvases();
    // Two 60-wide children and 20 spacing: 140 wide, centred in 380 → starts at 10 + 120.
    ExpectRect(ScreenRect(*r[0]), {65, 15, 30, 20});
    // The inactive kid takes neither width nor spacing, so this one starts at 130 + 60 + 20 = 210
    // units. Vertically, 40 units centred in the inner 80 start at 10 + 20 = 30.
    ExpectRect(ScreenRect(*r[2]), {105, 15, 30, 20});

    h->childControlWidth = h->childForceExpandWidth = true;
    Canvas::ForceUpdateCanvases();
    ExpectRect(ScreenRect(*r[0]), {5, 15, 90, 20});  // (380 - 20) / 2 = 180 units each
    ExpectRect(ScreenRect(*r[2]), {105, 15, 90, 20});

    // Column from the top, with a fitter that sizes the box to its children.
    RectTransform* col = Box(root, "col", {0, 1}, {0, 1}, {0, 0}, {200, 10});
    // With the pivot at the top, the height set by the fitter, 3 x 100 + 2 x 10 units, grows
    // downwards and the top edge stays at y 960.
    col->pivot = {0, 1};
    auto* v = col->gameObject().AddComponent<VerticalLayoutGroup>();
    v->spacing = 10;
    col->gameObject().AddComponent<ContentSizeFitter>();
    auto c = kids(col, 3, {200, 100});
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(col->sizeDelta.y, 320, 0.01f);
    ExpectRect(ScreenRect(*c[0]), {0, 910, 100, 50});
    ExpectRect(ScreenRect(*c[2]), {0, 800, 100, 50});

    // Grid of four columns, as the level list has.
    RectTransform* grid = Box(root, "grid", {0.5f, 0.5f}, {0, 0}, {1000, 800});
    auto* g = grid->gameObject().AddComponent<GridLayoutGroup>();
    g->cellSize = {200, 200};
    g->spacing = {20, 20};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 4;
    g->childAlignment = TextAnchor::UpperCenter;
    auto cells = kids(grid, 6, {10, 10});
    Canvas::ForceUpdateCanvases();
    // 4 x 200 + 3 x 20 = 860 wide, centred in 1000 → the first cell at x = -430 units from the centre.
    ExpectRect(ScreenRect(*cells[0]), {270 - 215, 480 + 200 - 100, 100, 100});
    // Columns are 220 units, or 110 px, apart. The fifth cell opens a second row 110 px lower,
    // under the first column even though that row is only half full.
    ExpectRect(ScreenRect(*cells[3]), {270 - 215 + 330, 480 + 200 - 100, 100, 100});
    ExpectRect(ScreenRect(*cells[4]), {270 - 215, 480 + 200 - 210, 100, 100});
    EXPECT_NEAR(g->PreferredSize(*grid).y, 420, 0.01f);
}

// The page fades and the timer's fill run on the toolkit's own fields.
TEST_F(GuiTest, TweensDriveGroupAlphaImageFillAndTextColour) {
    Canvas* canvas = MakeCanvas("page");
    auto* group = canvas->gameObject().AddComponent<CanvasGroup>();
    Image* fill = Fill(Box(canvas->transform(), "timer", {0.5f, 0.5f}, {0, 0}, {100, 100}), Color::White());
    auto* text = Box(canvas->transform(), "label", {0.5f, 0.5f}, {0, 0}, {100, 100})
                     ->gameObject()
                     .AddComponent<Text>();
    fill->fillAmount = 0;
    Frames(1);
    canvas->StartSequence(BlimvoTween::LerpCanvasGroupAlphaToOne(Ref<CanvasGroup>(group), 0.1f, false));
    canvas->StartSequence(BlimvoTween::LerpImageFill(Ref<Image>(fill), 1, 0.1f));
    canvas->StartSequence(BlimvoTween::LerpTextMeshProGUIColor(Ref<Text>(text), Color::Red(), 0.1f));
    // Checked before another frame runs: starting the fade must already have turned interaction
    // off.
    EXPECT_FALSE(group->interactable);
    Frames(12);
    // These comparisons are exact, so a tween has to land on its end value, not just near it.
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->interactable);
    EXPECT_EQ(fill->fillAmount, 1);
    EXPECT_EQ(text->color, Color::Red());
}

}  // namespace
}  // namespace knot
