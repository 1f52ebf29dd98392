#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gui/Button.h"
#include "engine/gui/GuiFixture.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/RectMask2D.h"
#include "engine/gui/ScrollRect.h"
#include "engine/gui/Slider.h"
#include "engine/gui/Text.h"
#include "engine/platform/Screen.h"

namespace knot {
namespace {

using test::Box;
using test::Fill;
using test::GuiTest;
using test::To32;

constexpr Color kPanel{0.13f, 0.17f, 0.30f}, kOrange{1, 0.55f, 0.1f}, kGreen{0.2f, 0.8f, 0.3f};
constexpr Color kTrack{0.4f, 0.4f, 0.45f}, kRed{0.9f, 0.15f, 0.15f};

Text* Label(RectTransform* r, const std::string& s, float size, TextAnchor align) {
    auto* t = r->gameObject().AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = align;
    t->fontStyle = FontStyle::Bold;
    return t;
}

// The settings-like page the demo shows: a rounded panel with a title, a
// capsule button with a label, a slider at a quarter, a pie timer at a
// quarter and a bar at half.
struct DemoPage {
    Slider* slider;
    Button* button;
};

DemoPage BuildDemo(Canvas& canvas) {
    Transform& root = canvas.transform();
    auto* panel = Box(root, "Panel", {0.5f, 0.5f}, {0, 0}, {900, 1300});
    Fill(panel, kPanel, Sprite::RoundedBox({1, 1}, 60));
    Label(Box(panel->transform(), "Title", {0.5f, 1}, {0, -120}, {800, 160}), "Knot Today", 96,
          TextAnchor::MiddleCenter);

    auto* buttonBox = Box(panel->transform(), "Play", {0.5f, 0.5f}, {0, 250}, {600, 180});
    Image* face = Fill(buttonBox, kOrange, Sprite::Capsule({1, 1}).WithOutline(8, Color::White()));
    auto* button = buttonBox->gameObject().AddComponent<Button>();
    button->targetGraphic = face;
    auto* label = Box(buttonBox->transform(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Label(label, "PLAY", 80, TextAnchor::MiddleCenter);

    auto* sliderBox = Box(panel->transform(), "Volume", {0.5f, 0.5f}, {0, -50}, {700, 40});
    Fill(sliderBox, kTrack, Sprite::Capsule({1, 1}));
    auto* fillArea = Box(sliderBox->transform(), "Fill Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* fill = Box(fillArea->transform(), "Fill", {0, 0}, {0, 0}, {0, 0});
    Fill(fill, kGreen, Sprite::Capsule({1, 1}));
    auto* handleArea = Box(sliderBox->transform(), "Handle Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* handle = Box(handleArea->transform(), "Handle", {0, 0}, {0, 0}, {80, 40});
    Fill(handle, Color::White(), Sprite::Circle(1));
    auto* slider = sliderBox->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->SetValue(0.25f);

    auto* pie = Box(panel->transform(), "Timer", {0.5f, 0.5f}, {-200, -350}, {240, 240});
    Image* pieImage = Fill(pie, Color::White(), Sprite::Circle(1));
    pieImage->type = Image::Type::Filled;
    pieImage->fillMethod = Image::FillMethod::Radial360;
    pieImage->fillOrigin = Image::RadialTop;
    pieImage->fillAmount = 0.25f;

    auto* bar = Box(panel->transform(), "Bar", {0.5f, 0.5f}, {200, -350}, {300, 60});
    Image* barImage = Fill(bar, kRed);
    barImage->type = Image::Type::Filled;
    barImage->fillAmount = 0.5f;
    Text* body =
        Label(Box(panel->transform(), "Hint", {0.5f, 0.5f}, {0, -520}, {760, 160}),
              "Draw a rope from knob to knob and save everyone in time.", 40, TextAnchor::MiddleCenter);
    body->fontStyle = FontStyle::Normal;
    body->color = {0.85f, 0.88f, 0.95f};
    return {slider, button};
}

// The same page on a phone-sized screen and on one twice as dense: the
// scaler keeps the layout, and text and shapes are drawn at each screen's
// own resolution.
TEST_F(GuiTest, TheDemoPageShowsItsPartsAtTheirPlaces) {
    Canvas* canvas = MakeCanvas("Page");
    BuildDemo(*canvas);
    for (int k : {1, 2}) {
        SCOPED_TRACE(k == 1 ? "540 x 960" : "1080 x 1920");
        Screen::Set(540 * k, 960 * k);
        Bitmap shot = Shot();
        shot.WritePng(k == 1 ? "/tmp/knot-gui-demo.png" : "/tmp/knot-gui-demo-2x.png");
        const float s = static_cast<float>(k);

        struct Probe {
            const char* what;
            Vec2 screen;  // at 540 x 960
            Color expected;
        };
        const Probe probes[] = {
            {"outside the panel", {20, 480}, Color::White()},
            {"panel", {100, 700}, kPanel},
            {"panel's rounded corner is cut", {47, 153}, Color::White()},
            {"button face", {150, 605}, kOrange},
            {"button outline", {270, 605 + 45}, Color::White()},
            {"slider fill", {130, 455}, kGreen},
            {"slider track past the value", {350, 455}, kTrack},
            {"slider handle at a quarter", {182, 455}, Color::White()},
            {"pie's first quarter", {195, 330}, Color::White()},
            {"pie's second quarter is empty", {195, 280}, kPanel},
            {"pie's last quarter is empty", {145, 330}, kPanel},
            {"bar's filled half", {320, 305}, kRed},
            {"bar's empty half", {420, 305}, kPanel},
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            Color32 got = shot.AtScreen(p.screen * s), want = To32(p.expected);
            EXPECT_NEAR(got.r, want.r, 2);
            EXPECT_NEAR(got.g, want.g, 2);
            EXPECT_NEAR(got.b, want.b, 2);
        }

        // The title's ink: light pixels in its band, centred on the panel,
        // with antialiased in-between shades, and twice as wide when dense.
        int left = 1 << 20, right = -1, light = 0, partial = 0;
        for (int y = (960 - 770) * k; y < (960 - 720) * k; ++y)
            for (int x = 50 * k; x < 490 * k; ++x) {
                Color32 c = shot.At(x, y);
                if (c.r > 200 && c.g > 200) {
                    ++light;
                    left = std::min(left, x);
                    right = std::max(right, x);
                } else if (c.r > 60 && c.r < 200 && c.b > 60) {
                    ++partial;
                }
            }
        EXPECT_GT(light, 150 * k * k);
        EXPECT_GT(partial, 40 * k);
        EXPECT_NEAR((left + right) / 2.0, 270 * k, 3);
        EXPECT_NEAR(right - left, 300 * k, 30 * k);  // "Knot Today" at 48 px is about 300 px wide

        // The hint wraps to two lines inside its 380 px box: two bands of ink.
        int bands = 0;
        bool inBand = false;
        for (int y = (960 - 260) * k; y < (960 - 180) * k; ++y) {
            bool ink = false;
            for (int x = 80 * k; x < 460 * k && !ink; ++x)
                ink = shot.At(x, y).r > 120;
            if (ink && !inBand) ++bands;
            inBand = ink;
        }
        EXPECT_EQ(bands, 2);
    }
    Screen::Reset();
}

// The level list: a grid of numbered buttons in a scroll view, scrolled so
// that a row is cut by the view's top edge; nothing shows outside the view.
TEST_F(GuiTest, AScrolledListIsCutAtTheEdgesOfItsView) {
    Canvas* canvas = MakeCanvas("Levels");
    // The view: 1000 x 1200 units (500 x 600 px) in the middle of the screen.
    RectTransform* view = Box(canvas->transform(), "Viewport", {0.5f, 0.5f}, {0, 0}, {1000, 1200});
    Fill(view, kPanel);
    view->gameObject().AddComponent<RectMask2D>();
    RectTransform* content = Box(view->transform(), "Content", {0, 1}, {1, 1}, {0, 0}, {0, 0});
    content->pivot = {0.5f, 1};
    auto* grid = content->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 200};
    grid->spacing = {40, 40};
    grid->padding = {20, 20, 20, 20};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->childAlignment = TextAnchor::UpperCenter;
    content->gameObject().AddComponent<ContentSizeFitter>();
    for (int i = 1; i <= 30; ++i) {
        RectTransform* b =
            Box(content->transform(), "UILevelButton_" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {200, 200});
        Fill(b, kOrange, Sprite::RoundedBox({1, 1}, 36).WithOutline(6, Color::White()));
        b->gameObject().AddComponent<Button>();
        Text* t = Label(Box(b->transform(), "Num", {0, 0}, {1, 1}, {0, 0}, {0, 0}), std::to_string(i), 90,
                        TextAnchor::MiddleCenter);
        t->color = Color::White();
    }
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->content = content;
    Frames(1);
    content->anchoredPosition.y = 130;  // the first row pokes 110 units out of the top
    Bitmap shot = Shot();
    shot.WritePng("/tmp/knot-gui-levels.png");

    // The view spans x 20..520 px and y 180..780 px; the first row's buttons
    // reach from y 780 + 55 down to 780 - 45 px on screen, the part above
    // the view cut away.
    const float top = 780;
    EXPECT_EQ(shot.AtScreen({100, top + 20}), test::kWhite32);  // cut off: the screen's white
    Color32 inView = shot.AtScreen({100, top - 20});
    EXPECT_NEAR(inView.r, To32(kOrange).r, 2);
    EXPECT_NEAR(inView.g, To32(kOrange).g, 2);
    EXPECT_EQ(shot.AtScreen({100, 170}), test::kWhite32);  // below the view: rows are cut there too
    EXPECT_NEAR(content->sizeDelta.y, 8 * 200 + 7 * 40 + 40, 0.01f);
}

}  // namespace
}  // namespace knot
