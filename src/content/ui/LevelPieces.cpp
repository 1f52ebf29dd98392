/*
 * Assembles the small parts the level pages are made of, such as the rope counter, reward rows,
 * alarm mark and title ribbon, out of simple shapes and text, and builds the page that asks for a
 * star rating. The piece builders add objects under the parent they are given and return handles
 * to the parts a caller has to change later. Order of creation matters throughout, since later
 * siblings are drawn over earlier ones. Decorative images do not take raycasts, so a press goes to
 * the control they decorate.
 */
#include "content/ui/LevelPieces.h"

#include <vector>

#include "content/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/gui/Slider.h"
#include "ui/ButtonPulse.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/UIWinLose.h"

namespace knot::ui {
namespace {

constexpr Color kRopeCore{0.80f, 0.61f, 0.38f, 1};
constexpr Color kRopeRim{0.36f, 0.22f, 0.11f, 1};
// The menu's tagline and coin pill use the same see-through night blue.
constexpr Color kCaptionTab{0.08f, 0.10f, 0.22f, 0.45f};

// Stretches a unit circle over a square box, so it stays round at any diameter. An outline of 0
// leaves the circle without a rim.
Image* Disc(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position, float diameter,
            Color color, float outline = Metrics::Outline, Color outlineColor = Palette::Ink) {
    auto* box = MakeBox(parent, name, anchor, position, {diameter, diameter});
    auto* im = AddImage(*box, color);
    im->sprite = Sprite::Circle(1);
    if (outline > 0) im->sprite = im->sprite.WithOutline(outline, outlineColor);
    im->raycastTarget = false;
    return im;
}

}  // namespace

// Paints three discs from large to small on one centre, so each smaller one leaves a ring of the
// one before visible: widths of 84, 56 and 26 look like two turns of rope around a dark hole.
RectTransform* MakeRopeIcon(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position,
                            float size) {
    auto* box = MakeBox(parent, name, anchor, position, {size, size});
    Transform& b = box->transform();
    // The measures are drawn for a 100-unit icon and scaled by this factor. At size 110 it is 1.1,
    // so the outer disc of 84 becomes 92.4.
    const float u = size / 100;
    // The loose end hangs out of the coil at the lower right.
    auto* tail = MakeBox(b, "Tail", {0.5f, 0.5f}, {26 * u, -30 * u}, {22 * u, 50 * u});
    tail->transform().SetLocalRotationZ(35);
    Image* t = AddImage(*tail, kRopeCore);
    t->sprite = Sprite::Capsule({1, 1}).WithOutline(3 * u, kRopeRim);
    t->raycastTarget = false;
    Disc(b, "Outer", {0.5f, 0.5f}, {0, 6 * u}, 84 * u, kRopeCore, 4 * u, kRopeRim);
    Disc(b, "Middle", {0.5f, 0.5f}, {0, 6 * u}, 56 * u, kRopeCore, 4 * u, kRopeRim);
    Disc(b, "Inner", {0.5f, 0.5f}, {0, 6 * u}, 26 * u, kRopeRim, 0);
    return box;
}

// The caption and its tab are siblings of the pill, not children, so moving or hiding the pill
// alone leaves them where they are. The pill reaches 70 below its centre and the tab starts at 74,
// a gap of 4 units.
RopeCounter MakeRopeCounter(Transform& parent, Vec2 anchor, Vec2 position) {
    RopeCounter c;
    c.pill = MakeBox(parent, "RopeCounter", anchor, position, {300, 140});
    Image* back = AddImage(*c.pill, Palette::Paper);
    back->sprite = Sprite::Capsule({1, 1}).WithOutline(Metrics::Outline, Palette::Ink);
    back->raycastTarget = false;
    c.number = MakeText(c.pill->transform(), "Count", "", TypeSize::Display * 0.85f, Palette::Ink, {0, 0.5f},
                        {100, 0}, {150, 130}, TextAnchor::MiddleCenter, FontStyle::Bold);
    c.icon = MakeRopeIcon(c.pill->transform(), "RopeIcon", {1, 0.5f}, {-80, 0}, 110);
    // The caption stands on the sky: a dark tab keeps it readable over white clouds.
    auto* tab = MakeBox(parent, "RopesCaptionTab", anchor, position + Vec2{0, -100}, {170, 52});
    AddImage(*tab, kCaptionTab, 26)->raycastTarget = false;
    c.caption = MakeText(parent, "RopesCaption", "ROPES", TypeSize::Small, Palette::White, anchor,
                         position + Vec2{0, -100}, {300, 50}, TextAnchor::MiddleCenter, FontStyle::Bold);
    return c;
}

RewardRow MakeRewardRow(Transform& parent, const std::string& name, Icon icon, Vec2 position) {
    RewardRow r;
    r.row = MakeBox(parent, name, {0.5f, 0.5f}, position, {700, 150});
    AddImage(*r.row, Palette::PaperShade, 40)->raycastTarget = false;
    // The coin is a ready-made drawing; any other icon is set on a purple disc of the same size
    // and place, so rows line up whichever is used.
    if (icon == Icon::Coin) {
        MakeCoin(r.row->transform(), "Icon", {0, 0.5f}, {110, 0}, 110);
    } else {
        Disc(r.row->transform(), "Disc", {0, 0.5f}, {110, 0}, 110, Palette::Purple);
        MakeIcon(r.row->transform(), "Icon", icon, {0, 0.5f}, {110, 0}, {66, 66}, Palette::White,
                 Palette::Purple);
    }
    // The plus is aligned right and ends at x -65; the number is aligned left and starts at -60. A
    // longer amount therefore grows to the right and the plus stays put.
    MakeText(r.row->transform(), "Plus", "+", TypeSize::Display * 0.8f, Palette::Ink, {0.5f, 0.5f}, {-110, 4},
             {90, 130}, TextAnchor::MiddleRight, FontStyle::Bold);
    Text* number = MakeText(r.row->transform(), "Number", "0", TypeSize::Display * 0.8f, Palette::Ink,
                            {0.5f, 0.5f}, {120, 4}, {360, 130}, TextAnchor::MiddleLeft, FontStyle::Bold);
    // The counter sits on the text object it writes to, and its sound source is added there too,
    // so hiding the row takes all three along.
    r.counter = number->gameObject().AddComponent<TextBoxLerpValue>();
    r.counter->textbox = number;
    r.counter->lerpSound = AddCountingSound(number->gameObject());
    return r;
}

RectTransform* MakeAlarmMark(RectTransform& button) {
    Image* dot = Disc(button.transform(), "Alarm", {1, 1}, {-14, -14}, 60, Palette::Red, 5, Palette::White);
    // The disc's box is the root of the mark: the "!" is its child and the pulse sits on it, so
    // the returned rect hides, moves and scales the whole mark.
    RectTransform* box = dot->rectTransform();
    MakeText(box->transform(), "Mark", "!", TypeSize::Body, Palette::White, {0.5f, 0.5f}, {0, 2}, {60, 60},
             TextAnchor::MiddleCenter, FontStyle::Bold);
    box->gameObject().AddComponent<ButtonPulse>()->amplitude = 0.12f;
    return box;
}

Ribbon MakeRibbon(Transform& parent, Vec2 position) {
    Ribbon r;
    // Tails and stars included it spans 1050 x 330 units: inside the reference
    // width, which the page's canvas never goes below.
    r.rect = MakeBox(parent, "Ribbon", {0.5f, 0.5f}, position, {920, 190});
    Transform& t = r.rect->transform();
    // Swallow-tailed ends behind the band.
    for (float side : {-1.0f, 1.0f}) {
        // An end reaches from 425 to 525 units off the centre and the band covers the first 460,
        // so 35 units are tucked behind it. Being 45 lower, the ends show 15 units below the band.
        auto* end =
            MakeBox(t, side < 0 ? "LeftEnd" : "RightEnd", {0.5f, 0.5f}, {side * 475, -45}, {100, 130});
        // The notch points inwards from the outer edge.
        std::vector<Vec2> tail =
            side < 0
                ? std::vector<Vec2>{{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.2f, 0}}
                : std::vector<Vec2>{{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
        Image* im = AddImage(*end, Palette::GoldDeep);
        // The points run round the shape in order, on a box from -0.5 to 0.5. The notch at 0.2
        // lies 0.3 of the width, or 30 units, in from the outer edge.
        im->sprite = Sprite::Polygon(tail).WithOutline(Metrics::Outline, Palette::Ink);
        im->raycastTarget = false;
    }
    auto* band = MakeFill(t, "Band");
    Image* b = AddImage(*band, Palette::Gold);
    b->sprite = RoundedSprite(30, Metrics::Outline, Palette::Ink);
    b->raycastTarget = false;
    r.title = MakeText(t, "Title", "", TypeSize::Heading, Palette::Ink, {0.5f, 0.5f}, {0, 0}, {880, 150},
                       TextAnchor::MiddleCenter, FontStyle::Bold);
    // Sizes and places are matched by index, from left to right. The middle star is larger and
    // higher, and the outer two are tilted away from it.
    const float sizes[] = {120, 170, 120};
    const Vec2 places[] = {{-180, 110}, {0, 130}, {180, 110}};
    for (int i = 0; i < 3; ++i) {
        auto* star = MakeBox(t, "Star", {0.5f, 0.5f}, places[i], {sizes[i], sizes[i]});
        star->transform().SetLocalRotationZ(i == 0 ? 12.0f : i == 2 ? -12.0f : 0.0f);
        Image* s = AddImage(*star, Palette::Gold);
        s->sprite = StarSprite().WithOutline(Metrics::Outline, Palette::Ink);
        s->raycastTarget = false;
    }
    return r;
}

// Lets the player pick one to five stars with a slider. RATE passes on to the win screen's
// OpenMarket and then closes; LATER and the back button just close.
UIPage* BuildRateRequest(UIWinLose& screen) {
    Engine::ConstructionScope scope;
    auto* page = MakePage<UIPage>("RateMe", Order::Message, 0.12f);
    Ref<UIPage> self = page;
    Ref<UIWinLose> win = &screen;
    auto close = [self] {
        if (self) self->ShowHide(false);
    };
    page->onPhysicalBackButtonPressed.AddListener(close);
    Transform& root = page->transform();
    MakeScrim(root);
    // Laid out from the top, the pieces evenly apart: no empty band above the buttons.
    Image* panel = MakePanel(root, "Panel", {880, 780});
    Transform& p = panel->transform();
    MakeTitle(p, "Enjoying it?");
    Text* ask = MakeText(p, "Ask", "How many stars would you give us?", TypeSize::Body, Palette::InkSoft,
                         {0.5f, 1}, {0, -262}, {760, 130});
    ask->balanceLines = true;

    // The slider's box is the row of stars; a press or drag picks the star under it.
    auto* row = MakeBox(p, "Stars", {0.5f, 1}, {0, -440}, {680, 140});
    // Invisible, but it is what a press hits; the stars on it let presses through.
    AddImage(*row, {0, 0, 0, 0})->raycastTarget = true;
    auto* fillArea = MakeFill(row->transform(), "FillArea");
    // Has no image, so no bar is seen: the stars alone show the value.
    auto* fill = MakeBox(fillArea->transform(), "Fill", {0, 0}, {0, 0}, {0, 0});
    auto* slider = row->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->minValue = 1;
    slider->maxValue = 5;
    slider->wholeNumbers = true;
    std::vector<Ref<Image>> stars;
    for (int i = 0; i < 5; ++i) {
        // Anchors at 0, 0.25, 0.5, 0.75 and 1 put the centres 170 apart over the 680-wide row,
        // where the values 1 to 5 fall. At 170 from the left the slider gives 1 + 4 * 170 / 680 =
        // 2, the second star.
        auto* star = MakeBox(row->transform(), "Star", {static_cast<float>(i) / 4, 0.5f}, {}, {124, 124});
        Image* s = AddImage(*star, Palette::Gold);
        s->sprite = StarSprite().WithOutline(Metrics::Outline, Palette::Ink);
        s->raycastTarget = false;
        stars.emplace_back(s);
    }
    // Star i is lit when i < v, so a value of 3 lights stars 0, 1 and 2. The list is copied into
    // the lambda because the local one ends with this function.
    slider->onValueChanged.AddListener([stars](float v) {
        for (std::size_t i = 0; i < stars.size(); ++i)
            if (Image* s = stars[i].get())
                s->color = static_cast<float>(i) < v ? Palette::Gold : Palette::Locked;
    });
    // Comes after the range is set, so that 5 lies within it.
    slider->SetValue(5);
    screen.rateMeSlider = slider;

    // Closes the page even when the win screen no longer exists.
    MakeButton(p, "Rate", "RATE", {0.5f, 0}, {-170, 130}, {300, 150}, Palette::Green, [win, close] {
        if (win) win->OpenMarket();
        close();
    });
    MakeButton(p, "Later", "LATER", {0.5f, 0}, {170, 130}, {300, 150}, Palette::Blue, close);
    return page;
}

}  // namespace knot::ui
