#include <gtest/gtest.h>

#include "engine/gui/Button.h"
#include "engine/gui/CanvasGroup.h"
#include "engine/gui/GuiFixture.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/RectMask2D.h"
#include "engine/gui/ScrollRect.h"
#include "engine/gui/Slider.h"
#include "engine/gui/Text.h"
#include "engine/gui/Toggle.h"

namespace knot {
namespace {

using test::Box;
using test::Fill;
using test::GuiTest;

constexpr Vec2 kCentre{270, 480};

struct Clickable {
    Button* button;
    Image* face;
    int clicks = 0;
};

// A button on `parent`, centred at `at` canvas units from the centre; the
// counter lives in the returned record, which must outlive the clicks.
std::unique_ptr<Clickable> MakeButton(Transform& parent, const std::string& name, Vec2 at, Vec2 size) {
    auto out = std::make_unique<Clickable>();
    RectTransform* r = Box(parent, name, {0.5f, 0.5f}, at, size);
    out->face = Fill(r, Color::White());
    out->button = r->gameObject().AddComponent<Button>();
    out->button->targetGraphic = out->face;
    Clickable* raw = out.get();
    out->button->onClick.AddListener([raw] { ++raw->clicks; });
    return out;
}

TEST_F(GuiTest, ClicksGoToTheTopmostTargetAcrossCanvases) {
    // Created first but sorted above: sort order beats creation order.
    Canvas* top = MakeCanvas("top", 5);
    Canvas* low = MakeCanvas("low", 0);
    Canvas* lowLater = MakeCanvas("lowLater", 0);
    auto a = MakeButton(top->transform(), "a", {0, 0}, {200, 200});
    auto b = MakeButton(low->transform(), "b", {0, 0}, {400, 400});
    auto c = MakeButton(lowLater->transform(), "c", {0, 0}, {300, 300});
    // A label over a's face: not a target by default, and as a target the
    // click still reaches the button above it in the hierarchy.
    Text* label = Box(a->button->transform(), "label", {0.5f, 0.5f}, {0, 0}, {200, 200})
                      ->gameObject()
                      .AddComponent<Text>();
    label->text = "A";
    Frames(1);

    struct Step {
        const char* what;
        std::function<void()> change;
        Vec2 tap;
        int a, b, c;
    } steps[] = {
        {"the higher sort order wins", [] {}, kCentre, 1, 0, 0},
        {"a label that is a target passes the click up", [&] { label->raycastTarget = true; }, kCentre, 2, 0,
         0},
        {"a hidden canvas takes nothing; the later canvas of one order is on top",
         [&] { top->SetEnabled(false); }, kCentre, 2, 0, 1},
        {"outside c, b is next", [] {}, kCentre + Vec2{90, 0}, 2, 1, 1},
        {"nothing there", [] {}, {10, 10}, 2, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        Tap(s.tap);
        EXPECT_EQ(a->clicks, s.a);
        EXPECT_EQ(b->clicks, s.b);
        EXPECT_EQ(c->clicks, s.c);
    }

    // Pressed on one button, released on another: no click at all.
    input.PointerDown(kCentre);
    input.NextFrame();
    input.PointerMove(kCentre + Vec2{90, 0});
    input.NextFrame();
    input.PointerUp(kCentre + Vec2{90, 0});
    Frames(3);
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(c->clicks, 1);
}

TEST_F(GuiTest, CanvasGroupsBlockOrPassInputAsSet) {
    Canvas* under = MakeCanvas("under", 0);
    Canvas* over = MakeCanvas("over", 1);
    auto below = MakeButton(under->transform(), "below", {0, 0}, {400, 400});
    RectTransform* page = Box(over->transform(), "page", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* group = page->gameObject().AddComponent<CanvasGroup>();
    auto above = MakeButton(page->transform(), "above", {0, 0}, {400, 400});
    Frames(1);

    struct Case {
        const char* what;
        float alpha;
        bool interactable, blocks;
        int above, below;  // clicks after one tap
    } cases[] = {
        {"open page", 1, true, true, 1, 0},
        {"not interactable: the page still catches the tap, its button ignores it", 1, false, true, 0, 0},
        {"transparent but blocking: an invisible page still catches taps", 0, true, true, 1, 0},
        {"lets rays through: the tap reaches the canvas below", 1, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        group->alpha = c.alpha;
        group->interactable = c.interactable;
        group->blocksRaycasts = c.blocks;
        above->clicks = below->clicks = 0;
        Tap(kCentre);
        EXPECT_EQ(above->clicks, c.above);
        EXPECT_EQ(below->clicks, c.below);
    }
}

TEST_F(GuiTest, AButtonShowsPressedAndDisabledTintsWithoutLosingItsColour) {
    Canvas* canvas = MakeCanvas("c");
    auto b = MakeButton(canvas->transform(), "b", {0, 0}, {200, 200});
    b->face->color = {0.2f, 0.4f, 1, 1};
    input.PointerDown(kCentre);
    Frames(1);
    EXPECT_EQ(b->face->tint(), b->button->colors.pressedColor);
    input.PointerUp(kCentre);
    Frames(1);
    EXPECT_EQ(b->face->tint(), b->button->colors.normalColor);
    EXPECT_EQ(b->clicks, 1);
    b->button->interactable = false;
    Frames(1);
    EXPECT_EQ(b->face->tint(), b->button->colors.disabledColor);
    EXPECT_EQ(b->face->color, (Color{0.2f, 0.4f, 1, 1}));
    Tap(kCentre);
    EXPECT_EQ(b->clicks, 1);
}

TEST_F(GuiTest, AToggleFlipsOnClickAndShowsItsMarkWhileOn) {
    Canvas* canvas = MakeCanvas("c");
    RectTransform* box = Box(canvas->transform(), "sound", {0.5f, 0.5f}, {0, 0}, {100, 100});
    Fill(box, Color::White());
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    Image* mark = Fill(Box(box->transform(), "mark", {0.5f, 0.5f}, {0, 0}, {60, 60}), Color::Black());
    mark->raycastTarget = false;
    toggle->graphic = mark;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Tap(kCentre);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(mark->enabled());
    Tap(kCentre);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->enabled());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(GuiTest, DraggingASliderSetsItsValueWithinItsRange) {
    Canvas* canvas = MakeCanvas("c");
    // A track 800 units (400 px) wide from x = 70 px to 470 px.
    RectTransform* box = Box(canvas->transform(), "volume", {0.5f, 0.5f}, {0, 0}, {800, 60});
    Fill(box, Color::White());
    RectTransform* area = Box(box->transform(), "fill area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform* fill = Box(area->transform(), "fill", {0, 0}, {0, 0}, {0, 0});
    auto* slider = box->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Frames(1);

    input.PointerDown({170, 480});  // a quarter: 2.5 rounds to 2 (ties to even are not promised)
    Frames(1);
    float pressed = slider->value();
    EXPECT_TRUE(pressed == 2 || pressed == 3) << pressed;
    input.PointerMove({370, 490});  // three quarters, a little off the track: still dragging
    Frames(1);
    EXPECT_TRUE(slider->value() == 7 || slider->value() == 8) << slider->value();
    input.PointerMove({530, 480});  // past the end
    Frames(1);
    EXPECT_EQ(slider->value(), 10);
    input.PointerUp({530, 480});
    Frames(2);
    EXPECT_EQ(seen.back(), 10);
    EXPECT_EQ(seen.size(), 3u);
    // The fill reaches the value.
    Canvas::ForceUpdateCanvases();
    Vec3 corners[4];
    fill->GetWorldCorners(corners);
    EXPECT_NEAR(corners[2].x, 470, 0.01f);

    slider->SetValue(42);
    EXPECT_EQ(slider->value(), 10);
    slider->SetValue(-1);
    EXPECT_EQ(slider->value(), 0);
}

class ScrollTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        Canvas* canvas = MakeCanvas("levels");
        // A 400 x 400 unit view (200 px) in the screen's centre over a list
        // of ten 100-unit rows: the list can travel 600 units.
        view = Box(canvas->transform(), "viewport", {0.5f, 0.5f}, {0, 0}, {400, 400});
        Fill(view, Color::White());
        view->gameObject().AddComponent<RectMask2D>();
        content = Box(view->transform(), "content", {0, 1}, {1, 1}, {0, 0}, {0, 0});
        content->pivot = {0.5f, 1};
        content->gameObject().AddComponent<VerticalLayoutGroup>()->childControlWidth = true;
        content->gameObject().GetComponent<VerticalLayoutGroup>()->childForceExpandWidth = true;
        content->gameObject().AddComponent<ContentSizeFitter>();
        for (int i = 0; i < 10; ++i)
            rows.push_back(MakeButton(content->transform(), "row" + std::to_string(i), {0, 0}, {400, 100}));
        scroll = view->gameObject().AddComponent<ScrollRect>();
        scroll->content = content;
        Frames(1);
    }

    // Drags from `from` by `by` pixels over `frames` frames, then lets go.
    void Drag(Vec2 from, Vec2 by, int frames = 6) {
        input.PointerDown(from);
        input.NextFrame();
        for (int i = 1; i <= frames; ++i) {
            input.PointerMove(from + by * (static_cast<float>(i) / static_cast<float>(frames)));
            input.NextFrame();
        }
        input.PointerUp(from + by);
        Frames(frames + 2);
    }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<std::unique_ptr<Clickable>> rows;
};

TEST_F(ScrollTest, DragScrollsAndClampsAtBothEnds) {
    scroll->inertia = false;
    Drag(kCentre, {0, 60});  // 120 units up, less the drag threshold
    float y = content->anchoredPosition.y;
    EXPECT_GT(y, 90);
    EXPECT_LT(y, 121);
    Drag(kCentre, {0, 800});
    EXPECT_NEAR(content->anchoredPosition.y, 600, 0.01f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    Drag(kCentre, {0, -900});
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
    for (auto& r : rows)
        EXPECT_EQ(r->clicks, 0);  // dragging the list presses no row
}

TEST_F(ScrollTest, AnElasticListOvershootsUnderTheFingerAndSpringsBack) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->inertia = false;
    input.PointerDown(kCentre);
    input.NextFrame();
    input.PointerMove(kCentre + Vec2{0, -12});  // past the drag threshold
    input.NextFrame();
    input.PointerMove(kCentre + Vec2{0, -112});  // pulls the top of the list down, past its end
    Frames(3);
    float held = content->anchoredPosition.y;
    EXPECT_LT(held, 0);
    EXPECT_GT(held, -180);  // resisted: less than the 200 units the finger moved
    input.PointerUp(kCentre + Vec2{0, -112});
    Frames(60);
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);
}

TEST_F(ScrollTest, AFlickGlidesOnThenStopsInsideTheEnds) {
    Drag(kCentre, {0, 60}, 3);
    float released = content->anchoredPosition.y;
    Frames(10);
    float later = content->anchoredPosition.y;
    EXPECT_GT(later, released + 10);
    Frames(600);
    EXPECT_EQ(scroll->velocity, Vec2{});
    EXPECT_LE(content->anchoredPosition.y, 600.01f);
}

TEST_F(ScrollTest, RowsClickOnlyInsideTheView) {
    Tap(kCentre + Vec2{0, 75});  // the first row's middle: 50 units below the view's top
    EXPECT_EQ(rows[0]->clicks, 1);
    // Row 4 lies below the view, cut away: a tap there is not its click.
    Tap(kCentre + Vec2{0, -75 - 100});
    EXPECT_EQ(rows[5]->clicks + rows[4]->clicks, 0);
    scroll->SetVerticalNormalizedPosition(0);
    Canvas::ForceUpdateCanvases();
    Tap(kCentre + Vec2{0, -75});  // now the last row sits at the bottom of the view
    EXPECT_EQ(rows[9]->clicks, 1);
}

}  // namespace
}  // namespace knot
