/*
 * Builds the shared look of the interface: boxes, images, texts, panels, raised buttons, icons,
 * the logo and the spinner. MakeBox creates the child objects the other builders work with, and
 * AddImage, MakeText and the like put the visible components on them. The button makers share
 * MakeRaised for the body and the press handling, then add a label, an icon or both. MakeIcon
 * makes a square box that BuildIcon fills with flat coloured pieces. Siblings are drawn in the
 * order they are made, so shadows, lips and backgrounds come before what covers them. No state is
 * kept between calls.
 */
#include "content/ui/UiStyle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ui/ButtonFace.h"
#include "ui/UIMotion.h"

namespace knot::ui {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Angles run counter-clockwise from the +x axis, so 0 degrees points right and 90 points up.
Vec2 Polar(float radius, float degrees) {
    float r = degrees * kPi / 180.0f;
    return {radius * std::cos(r), radius * std::sin(r)};
}

// A thick arc from `from` to `to` degrees (counter-clockwise) as one polygon.
std::vector<Vec2> Arc(float outer, float inner, float from, float to, int steps) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i)
        pts.push_back(Polar(outer, from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)));
    for (int i = steps; i >= 0; --i)
        pts.push_back(Polar(inner, from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)));
    return pts;
}

// One polygon piece of an icon, placed in the icon's unit box (-0.5..0.5).
struct Piece {
    std::vector<Vec2> points;
    bool cutout = false;
};

// Adds a piece as an image whose box is the points' bounds inside the icon box.
void AddPiece(RectTransform& icon, const Piece& piece, Color color, Color cutout) {
    // The start values lie far outside the icon box, so the first point replaces them all; the
    // piece must have at least one point.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (Vec2 p : piece.points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The bounds become anchors by adding 0.5, with no extra size, so the piece scales with the
    // icon. The Play triangle spans -0.32 to 0.42 in x and so gets the anchors 0.18 and 0.92. The
    // sprite is fitted to this box, which is why the box has to match the points' bounds.
    auto* box = MakeBox(icon.transform(), piece.cutout ? "Cut" : "Part", {minX + 0.5f, minY + 0.5f},
                        {maxX + 0.5f, maxY + 0.5f}, {}, {}, {0.5f, 0.5f});
    auto* im = box->gameObject().AddComponent<Image>();
    im->sprite = Sprite::Polygon(piece.points);
    im->color = piece.cutout ? cutout : color;
    im->raycastTarget = false;
}

// centre and diameter are fractions of the icon box: a diameter of 0.30 at the centre gives
// anchors from 0.35 to 0.65.
void AddCircle(RectTransform& icon, Vec2 centre, float diameter, Color color) {
    auto* box =
        MakeBox(icon.transform(), "Disc", {centre.x - diameter / 2 + 0.5f, centre.y - diameter / 2 + 0.5f},
                {centre.x + diameter / 2 + 0.5f, centre.y + diameter / 2 + 0.5f}, {}, {});
    auto* im = box->gameObject().AddComponent<Image>();
    im->sprite = Sprite::Circle(1);
    im->color = color;
    im->raycastTarget = false;
}

// lo and hi are fractions of the icon box, but radius is in interface units, so callers multiply
// it by the icon's side: 0.08 on an icon of 100 is a radius of 8.
void AddRounded(RectTransform& icon, Vec2 lo, Vec2 hi, float radius, Color color) {
    auto* box =
        MakeBox(icon.transform(), "Block", {lo.x + 0.5f, lo.y + 0.5f}, {hi.x + 0.5f, hi.y + 0.5f}, {}, {});
    auto* im = box->gameObject().AddComponent<Image>();
    im->sprite = Sprite::RoundedBox({1, 1}, radius);
    im->color = color;
    im->raycastTarget = false;
}

// Ten points 36 degrees apart, outer and inner in turn. The first is an outer one at 90 degrees,
// so the star stands with a tip upwards.
std::vector<Vec2> StarPoints(float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i)
        pts.push_back(Polar(i % 2 ? inner : outer, 90.0f + 36.0f * static_cast<float>(i)));
    return pts;
}

// Fills an empty box with one icon. c is the icon's colour and cut the colour behind it: holes are
// not cut out but painted over in cut, so cut has to match the background. unit is the side of the
// box, used for radii and shifts that anchors cannot express. Some cases pick out a piece by its
// place among the children, so the box must be empty on entry and the order of the Add calls
// matters.
void BuildIcon(RectTransform& box, Icon icon, Color c, Color cut, float unit) {
    switch (icon) {
        case Icon::Close: {
            const float a = 0.12f, l = 0.42f;  // half thickness, half length of each bar
            std::vector<Vec2> cross{{-a, l}, {a, l},   {a, a},   {l, a},   {l, -a}, {a, -a},
                                    {a, -l}, {-a, -l}, {-a, -a}, {-l, -a}, {-l, a}, {-a, a}};
            // Turns an upright plus by 45 degrees. The point (-0.12, 0.42) goes to about (-0.38,
            // 0.21).
            for (Vec2& p : cross) {
                const float k = std::sqrt(0.5f);
                p = {(p.x - p.y) * k, (p.x + p.y) * k};
            }
            AddPiece(box, {cross}, c, cut);
            break;
        }
        case Icon::Back:
        case Icon::Next: {
            std::vector<Vec2> arrow{{-0.45f, 0},     {0.0f, 0.42f},  {0.0f, 0.15f}, {0.42f, 0.15f},
                                    {0.42f, -0.15f}, {0.0f, -0.15f}, {0.0f, -0.42f}};
            if (icon == Icon::Next)
                for (Vec2& p : arrow)
                    p.x = -p.x;
            // Mirroring turns the winding round; reversing the points gives Next the same winding
            // as Back.
            if (icon == Icon::Next) std::reverse(arrow.begin(), arrow.end());
            AddPiece(box, {arrow}, c, cut);
            break;
        }
        case Icon::Play:
            AddPiece(box, {{{-0.32f, 0.42f}, {-0.32f, -0.42f}, {0.42f, 0}}}, c, cut);
            break;
        case Icon::Settings: {
            std::vector<Vec2> gear;
            // Eight teeth, 45 degrees apart, of four points each. A tooth is 28 degrees wide at
            // its foot and 18 at its tip, which leaves 17 degrees of rim before the next one.
            for (int i = 0; i < 8; ++i) {
                float at = 45.0f * static_cast<float>(i);
                gear.push_back(Polar(0.34f, at - 14));
                gear.push_back(Polar(0.48f, at - 9));
                gear.push_back(Polar(0.48f, at + 9));
                gear.push_back(Polar(0.34f, at + 14));
            }
            AddPiece(box, {gear}, c, cut);
            AddCircle(box, {0, 0}, 0.30f, cut);
            break;
        }
        case Icon::Shop: {
            // Must stay the first piece, because the shift below finds it as the front child.
            // Being first also puts it behind the bag.
            AddPiece(box, {Arc(0.22f, 0.14f, 0, 180, 12)}, c, cut);  // handle
            AddRounded(box, {-0.40f, -0.46f}, {0.40f, 0.14f}, 0.08f * unit, c);
            AddCircle(box, {-0.17f, -0.02f}, 0.08f, cut);
            AddCircle(box, {0.17f, -0.02f}, 0.08f, cut);
            // The handle sits above the bag's top edge.
            if (auto* handle = box.transform().children().front()->gameObject().GetComponent<RectTransform>())
                handle->anchoredPosition.y = 0.16f * unit;
            break;
        }
        case Icon::Reset: {
            // Covers 280 degrees and leaves a gap of 80, from 340 round to 60.
            AddPiece(box, {Arc(0.42f, 0.26f, 60, 340, 24)}, c, cut);
            // The radius 0.34 is the middle of the band between 0.26 and 0.42. The head's base
            // runs 0.20 to either side of it along the radius, well past the band's half thickness
            // of 0.08.
            Vec2 tip = Polar(0.34f, 60);
            Vec2 dir = Polar(1, 150);  // along the arc's end, counter-clockwise
            Vec2 side = Polar(1, 60);
            AddPiece(box, {{tip + side * 0.20f, tip - side * 0.20f, tip + dir * 0.22f}}, c, cut);
            break;
        }
        case Icon::Tip: {
            // The disc reaches down to -0.21 and the neck starts at -0.12, so the two merge. The
            // base starts 0.03 below the neck, which leaves a thin line between them.
            AddCircle(box, {0, 0.1f}, 0.62f, c);
            AddPiece(box, {{{-0.17f, -0.12f}, {0.17f, -0.12f}, {0.13f, -0.30f}, {-0.13f, -0.30f}}}, c, cut);
            AddRounded(box, {-0.14f, -0.46f}, {0.14f, -0.33f}, 0.04f * unit, c);
            break;
        }
        case Icon::Home:
            // The doorway is a notch in the outline, 0.2 wide and 0.3 high, so what lies behind
            // shows through it and cut is not needed.
            AddPiece(box,
                     {{{0, 0.46f},
                       {0.46f, 0.04f},
                       {0.32f, 0.04f},
                       {0.32f, -0.44f},
                       {0.1f, -0.44f},
                       {0.1f, -0.14f},
                       {-0.1f, -0.14f},
                       {-0.1f, -0.44f},
                       {-0.32f, -0.44f},
                       {-0.32f, 0.04f},
                       {-0.46f, 0.04f}}},
                     c, cut);
            break;
        case Icon::Lock:
            AddPiece(box, {Arc(0.26f, 0.15f, 0, 180, 12)}, c, cut);
            // back() is the shackle only because nothing has been added since; this must come
            // before the next Add call. The lift of 0.05 brings the arc's ends to the top of the
            // two legs below, which have the arc's own inner and outer edges, 0.15 and 0.26, and
            // run down into the body.
            if (auto* shackle = box.transform().children().back()->gameObject().GetComponent<RectTransform>())
                shackle->anchoredPosition.y = 0.05f * unit;
            AddPiece(box, {{{-0.26f, 0.05f}, {-0.15f, 0.05f}, {-0.15f, -0.05f}, {-0.26f, -0.05f}}}, c, cut);
            AddPiece(box, {{{0.15f, 0.05f}, {0.26f, 0.05f}, {0.26f, -0.05f}, {0.15f, -0.05f}}}, c, cut);
            AddRounded(box, {-0.38f, -0.46f}, {0.38f, 0.06f}, 0.08f * unit, c);
            AddCircle(box, {0, -0.16f}, 0.14f, cut);
            break;
        case Icon::Star:
            AddPiece(box, {StarPoints(0.5f, 0.24f)}, c, cut);
            break;
        case Icon::Coin:
            // Uses the palette's golds and ignores c and cut. Four discs stacked from large to
            // small give a rim 0.08 wide and, inside it, a ring 0.06 wide.
            AddCircle(box, {0, 0}, 1.0f, Palette::GoldDeep);
            AddCircle(box, {0, 0}, 0.84f, Palette::Gold);
            AddCircle(box, {0, 0}, 0.56f, Palette::Lip(Palette::Gold));
            AddCircle(box, {0.0f, 0.0f}, 0.44f, Palette::Gold);
            break;
        case Icon::Check:
            AddPiece(box,
                     {{{-0.46f, 0.04f},
                       {-0.30f, 0.20f},
                       {-0.12f, 0.02f},
                       {0.30f, 0.44f},
                       {0.46f, 0.28f},
                       {-0.12f, -0.30f}}},
                     c, cut);
            break;
        case Icon::Video:
            // The body ends at 0.16 and the lens starts at 0.20, so a narrow gap separates them.
            AddRounded(box, {-0.46f, -0.30f}, {0.16f, 0.30f}, 0.08f * unit, c);
            AddPiece(box, {{{0.20f, 0.0f}, {0.46f, 0.26f}, {0.46f, -0.26f}}}, c, cut);
            break;
        case Icon::Sound:
            AddPiece(box,
                     {{{-0.46f, 0.16f},
                       {-0.22f, 0.16f},
                       {0.06f, 0.42f},
                       {0.06f, -0.42f},
                       {-0.22f, -0.16f},
                       {-0.46f, -0.16f}}},
                     c, cut);
            AddPiece(box, {Arc(0.24f, 0.15f, -50, 50, 8)}, c, cut);
            AddPiece(box, {Arc(0.44f, 0.35f, -50, 50, 10)}, c, cut);
            // The speaker is child 0 and the two waves are children 1 and 2. A piece added before
            // them would make this loop move the wrong ones.
            for (int i = 1; i <= 2; ++i)
                if (auto* wave = box.transform()
                                     .children()[static_cast<std::size_t>(i)]
                                     ->gameObject()
                                     .GetComponent<RectTransform>())
                    wave->anchoredPosition.x += 0.08f * unit;
            break;
        case Icon::Music:
            AddCircle(box, {-0.20f, -0.30f}, 0.30f, c);
            AddCircle(box, {0.26f, -0.20f}, 0.30f, c);
            // The stems stand on the right-hand side of the note heads drawn above: the first runs
            // from -0.10 to -0.02 in x, where its disc ends at -0.05. Stems and slanting beam are
            // one outline.
            AddPiece(box,
                     {{{-0.10f, -0.30f},
                       {-0.10f, 0.30f},
                       {0.40f, 0.44f},
                       {0.40f, -0.20f},
                       {0.32f, -0.20f},
                       {0.32f, 0.26f},
                       {-0.02f, 0.16f},
                       {-0.02f, -0.30f}}},
                     c, cut);
            break;
        case Icon::Sun: {
            // Sixteen points, long and short in turn, make eight rays. The disc in cut and the
            // smaller one in c on top of it leave a gap 0.05 wide between the rays and the sun's
            // face.
            std::vector<Vec2> rays;
            for (int i = 0; i < 16; ++i)
                rays.push_back(Polar(i % 2 ? 0.34f : 0.5f, 22.5f * static_cast<float>(i)));
            AddPiece(box, {rays}, c, cut);
            AddCircle(box, {0, 0}, 0.50f, cut);
            AddCircle(box, {0, 0}, 0.40f, c);
            break;
        }
        case Icon::Levels:
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    // The tiles are 0.38 wide at steps of 0.5, so 0.12 stays free between them and
                    // the group spans -0.44 to 0.44.
                    Vec2 lo{-0.44f + 0.5f * static_cast<float>(x), -0.44f + 0.5f * static_cast<float>(y)};
                    AddRounded(box, lo, lo + Vec2{0.38f, 0.38f}, 0.06f * unit, c);
                }
            break;
    }
}

}  // namespace

// The darker shade for a button's edge. Blue is reduced less than red and green, so white becomes
// (0.72, 0.72, 0.78); alpha is kept.
Color Palette::Lip(Color face) {
    return {face.r * 0.72f, face.g * 0.72f, face.b * 0.78f, face.a};
}

// When the two anchors are equal, size is the box's plain size. When they differ, the box
// stretches with its parent and size is added to the stretch, so a negative value leaves a margin.
RectTransform* MakeBox(Transform& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                       Vec2 position, Vec2 size, Vec2 pivot) {
    auto* go = GameObject::Create(name, &parent);
    auto* r = go->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    r->pivot = pivot;
    return r;
}

RectTransform* MakeBox(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    return MakeBox(parent, name, anchor, anchor, position, size);
}

// Turns four insets into a shift and a change of size. A left inset of 10 alone moves the box 5 to
// the right and makes it 10 narrower, so the right edge stays where it was.
RectTransform* MakeFill(Transform& parent, const std::string& name, RectOffset inset) {
    return MakeBox(parent, name, {0, 0}, {1, 1},
                   {(inset.left - inset.right) / 2, (inset.bottom - inset.top) / 2},
                   {-(inset.left + inset.right), -(inset.top + inset.bottom)});
}

// The sprite itself is 1 by 1 and gets its real size from the box it is shown in, while radius and
// outline are given in interface units. An outline of 0 leaves it off.
Sprite RoundedSprite(float radius, float outline, Color outlineColor) {
    Sprite s = Sprite::RoundedBox({1, 1}, radius);
    if (outline > 0) s = s.WithOutline(outline, outlineColor);
    return s;
}

Sprite StarSprite(float innerRatio) {
    return Sprite::Polygon(StarPoints(0.5f, 0.5f * innerRatio));
}

// A radius of 0 leaves the sprite unset, and callers who want another shape set it afterwards.
// Whether the image takes presses is left at its default, so decorations have to switch that off
// themselves.
Image* AddImage(RectTransform& box, Color color, float radius) {
    auto* im = box.gameObject().AddComponent<Image>();
    im->color = color;
    if (radius > 0) im->sprite = RoundedSprite(radius);
    return im;
}

// Takes presses so that they do not reach what lies behind the page. Make it before the page's
// panel, or it will cover the panel.
Image* MakeScrim(Transform& page, Color color) {
    auto* im = AddImage(*MakeFill(page, "Scrim"), color);
    im->raycastTarget = true;
    return im;
}

void MakeSky(Transform& page) {
    // Bands blended in steps read as a soft gradient at any size.
    auto* sky = MakeFill(page, "Sky");
    constexpr int kBands = 24;
    for (int i = 0; i < kBands; ++i) {
        float t0 = static_cast<float>(i) / kBands, t1 = static_cast<float>(i + 1) / kBands;
        // Each band is 2 units taller than its share, so neighbours overlap and no seam shows
        // between them. The colour is taken at the band's middle: the lowest is 1/48 of the way
        // from SkyDeep to Sky, the topmost 47/48.
        auto* band = MakeBox(sky->transform(), "Band", {0, t0}, {1, t1}, {}, {0, 2});
        auto* im = AddImage(*band, Color::Lerp(Palette::SkyDeep, Palette::Sky, (t0 + t1) / 2));
        im->raycastTarget = i == 0;  // one is enough to keep presses off the world behind
    }
    sky->gameObject().GetComponentsInChildren<Image>().front()->raycastTarget = true;
}

Image* MakePanel(Transform& parent, const std::string& name, Vec2 size, Vec2 position, Color color) {
    // The shadow is a sibling made before the panel, 16 units lower and 8 larger in both
    // directions. It is not a child, so code that moves or hides the returned panel has to deal
    // with the shadow separately.
    auto* shadow = MakeBox(parent, name + "Shadow", {0.5f, 0.5f}, position + Vec2{0, -16}, size + Vec2{8, 8});
    AddImage(*shadow, {0, 0, 0, 0.22f}, Metrics::Radius + 4)->raycastTarget = false;
    auto* box = MakeBox(parent, name, {0.5f, 0.5f}, position, size);
    auto* im = box->gameObject().AddComponent<Image>();
    im->color = color;
    im->sprite = RoundedSprite(Metrics::Radius, Metrics::Outline, Palette::Ink);
    return im;
}

Text* MakeText(Transform& parent, const std::string& name, const std::string& text, float size, Color color,
               Vec2 anchor, Vec2 position, Vec2 boxSize, TextAnchor align, FontStyle style) {
    auto* box = MakeBox(parent, name, anchor, position, boxSize);
    auto* t = box->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->fontStyle = style;
    return t;
}

Text* MakeTitle(Transform& parent, const std::string& text, float top, Color color) {
    // Stretches across the parent with 20 units free at each side. top is the distance from the
    // parent's upper edge down to the title's box, not to its middle.
    auto* box = MakeBox(parent, "Title", {0, 1}, {1, 1}, {0, -top}, {-40, TypeSize::Title * 1.4f}, {0.5f, 1});
    auto* t = box->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = TypeSize::Title;
    t->fontStyle = FontStyle::Bold;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

namespace {

// The body shared by the button makers: lip, face, shine, Button and ButtonFace. It leaves label
// and icon unset for the caller to add. position and size describe the whole box including the
// lip, so the face is Metrics::Lip units lower than size.y.
StyledButton MakeRaised(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                        Color face, float radius, std::function<void()> onClick) {
    StyledButton b;
    b.rect = MakeBox(parent, name, anchor, position, size);
    // The lip fills the whole box; the face stands on it, `Lip` units higher.
    auto* lipBox = MakeFill(b.rect->transform(), "Lip");
    b.lip = lipBox->gameObject().AddComponent<Image>();
    b.lip->sprite = RoundedSprite(radius, Metrics::Outline, Palette::Ink);
    b.lip->color = Palette::Lip(face);
    auto* faceBox = MakeFill(b.rect->transform(), "Face", {0, 0, 0, Metrics::Lip});
    b.face = faceBox->gameObject().AddComponent<Image>();
    b.face->sprite = RoundedSprite(radius, Metrics::Outline, Palette::Ink);
    b.face->color = face;
    // The highlight is 16 percent of the button's height but at most 22 units, and its radius is
    // half of that: a button 100 high gets 16 and 8, one 140 high gets 22 and 11. Its width leaves
    // 0.6 of the corner radius free at each side, which keeps it clear of the round corners.
    auto* shine = MakeBox(faceBox->transform(), "Shine", {0, 1}, {1, 1}, {0, -Metrics::Outline - 6},
                          {-radius * 1.2f, std::min(size.y * 0.16f, 22.0f)}, {0.5f, 1});
    AddImage(*shine, {1, 1, 1, 0.28f}, std::min(size.y * 0.08f, 11.0f))->raycastTarget = false;
    b.button = b.rect->gameObject().AddComponent<Button>();
    b.button->targetGraphic = b.face;
    // ButtonFace gets the button to follow, the face to move and the height at which the face
    // stands. The lip is not passed on, so it stays in place.
    auto* sink = b.rect->gameObject().AddComponent<ButtonFace>();
    sink->button = b.button;
    sink->face = faceBox;
    sink->raise = Metrics::Lip;
    // An empty function is not added; such a button can get its listeners later through b.button.
    if (onClick) b.button->onClick.AddListener(std::move(onClick));
    return b;
}

// inset.x is kept free at the left and inset.y at the right; the label is centred in what remains.
Text* AddLabel(RectTransform& face, const std::string& label, float size, Vec2 inset) {
    auto* box = MakeFill(face.transform(), "Label", {inset.x, inset.y, 0, 0});
    auto* t = box->gameObject().AddComponent<Text>();
    t->text = label;
    t->fontSize = size;
    t->fontStyle = FontStyle::Bold;
    t->color = Palette::White;
    t->alignment = TextAnchor::MiddleCenter;
    t->horizontalOverflow = TextStyle::Overflow::Overflow;  // a label is one line
    return t;
}

}  // namespace

StyledButton MakeButton(Transform& parent, const std::string& name, const std::string& label, Vec2 anchor,
                        Vec2 position, Vec2 size, Color face, std::function<void()> onClick,
                        float labelSize) {
    StyledButton b =
        MakeRaised(parent, name, anchor, position, size, face, Metrics::ButtonRadius, std::move(onClick));
    b.label = AddLabel(*b.face->rectTransform(), label, labelSize, {});
    return b;
}

StyledButton MakeIconLabelButton(Transform& parent, const std::string& name, Icon icon,
                                 const std::string& label, Vec2 anchor, Vec2 position, Vec2 size, Color face,
                                 std::function<void()> onClick) {
    StyledButton b =
        MakeRaised(parent, name, anchor, position, size, face, Metrics::ButtonRadius, std::move(onClick));
    // Half the height of the face, without the lip.
    const float iconSize = (size.y - Metrics::Lip) * 0.5f;
    // With no label the icon moves to the middle and b.label stays unset, so callers must not
    // count on it.
    if (label.empty()) {
        b.icon = MakeIcon(b.face->transform(), "Icon", icon, {0.5f, 0.5f}, {}, {iconSize, iconSize},
                          Palette::White, face);
        return b;
    }
    // The icon's middle lies 0.6 of its size plus 40 from the left edge, and the label's area
    // starts at its size plus 50. An icon of 50 spans 45 to 95 and the label starts at 100. The
    // face's colour is passed as the cutout colour so that holes look open.
    b.icon = MakeIcon(b.face->transform(), "Icon", icon, {0, 0.5f}, {iconSize * 0.6f + 40, 0},
                      {iconSize, iconSize}, Palette::White, face);
    b.label = AddLabel(*b.face->rectTransform(), label, TypeSize::Button, {iconSize + 50, 0});
    return b;
}

StyledButton MakeTileButton(Transform& parent, const std::string& name, Icon icon, const std::string& label,
                            Vec2 anchor, Vec2 position, Vec2 size, Color face,
                            std::function<void()> onClick) {
    StyledButton b =
        MakeRaised(parent, name, anchor, position, size, face, Metrics::ButtonRadius, std::move(onClick));
    // The layout is in shares of the face's height h. With h = 200 the icon is 84 high and lies 20
    // to 104 below the top, and the label's box lies 116 to 184 below it.
    const float h = size.y - Metrics::Lip;
    const float iconSize = h * 0.42f;
    b.icon = MakeIcon(b.face->transform(), "Icon", icon, {0.5f, 1}, {0, -h * 0.1f - iconSize / 2},
                      {iconSize, iconSize}, Palette::White, face);
    b.label = AddLabel(*b.face->rectTransform(), label, std::min(TypeSize::Button, h * 0.25f), {});
    // AddLabel made a box that fills the face; anchors, pivot, position and size are all replaced
    // to turn it into a strip along the bottom.
    auto* r = b.label->rectTransform();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 0};
    r->pivot = {0.5f, 0};
    r->anchoredPosition = {0, h * 0.08f};
    r->sizeDelta = {0, h * 0.34f};
    return b;
}

StyledButton MakeIconButton(Transform& parent, const std::string& name, Icon icon, Vec2 anchor, Vec2 position,
                            Color face, std::function<void()> onClick, float diameter) {
    // The box is taller than wide by the lip, so the face comes out as a square of side diameter,
    // and a radius of half that makes it a circle.
    StyledButton b = MakeRaised(parent, name, anchor, position, {diameter, diameter + Metrics::Lip}, face,
                                diameter / 2, std::move(onClick));
    const float s = diameter * 0.5f;
    b.icon = MakeIcon(b.face->transform(), "Icon", icon, {0.5f, 0.5f}, {}, {s, s}, Palette::White, face);
    return b;
}

// Sets face and lip together so that the edge stays the darker shade of the face. Parts that are
// not there are skipped.
void SetButtonColor(const StyledButton& b, Color face) {
    if (b.face) b.face->color = face;
    if (b.lip) b.lip->color = Palette::Lip(face);
}

RectTransform* MakeIcon(Transform& parent, const std::string& name, Icon icon, Vec2 anchor, Vec2 position,
                        Vec2 size, Color color, Color cutout) {
    // The smaller side decides. It is also passed to BuildIcon as the unit for radii and shifts,
    // so resizing the box later scales the pieces but not those.
    const float side = std::min(size.x, size.y);
    // A square box so the pieces keep their proportions.
    auto* box = MakeBox(parent, name, anchor, position, {side, side});
    BuildIcon(*box, icon, color, cutout, side);
    return box;
}

RectTransform* MakeCoin(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position,
                        float diameter) {
    return MakeIcon(parent, name, Icon::Coin, anchor, position, {diameter, diameter});
}

RectTransform* MakeLogo(Transform& parent, Vec2 anchor, Vec2 position) {
    const Vec2 centre{0.5f, 0.5f}, bottom{0.5f, 0};
    auto* logo = MakeBox(parent, "Logo", anchor, position, {860, 300});
    auto* ribbonShadow = MakeBox(logo->transform(), "Shadow", centre, {0, -16}, {820, 210});
    AddImage(*ribbonShadow, {0, 0, 0, 0.25f}, 60)->raycastTarget = false;
    auto* ribbon = MakeBox(logo->transform(), "Ribbon", centre, {}, {820, 210});
    Image* ribbonImage = AddImage(*ribbon, Palette::Orange);
    ribbonImage->sprite = RoundedSprite(60, Metrics::Outline + 2, Palette::Ink);
    ribbonImage->raycastTarget = false;
    MakeText(ribbon->transform(), "Name", "KNOT TODAY", 104, Palette::White, centre, {0, 6}, {800, 170},
             TextAnchor::MiddleCenter, FontStyle::Bold)
        ->horizontalOverflow = TextStyle::Overflow::Overflow;
    // Two knobs and the rope between them, under the name.
    auto* rope = MakeBox(logo->transform(), "Rope", bottom, {0, -10}, {560, 26});
    AddImage(*rope, {0.72f, 0.50f, 0.28f})->sprite = RoundedSprite(13, 5, Palette::Ink);
    for (float x : {-290.0f, 290.0f}) {
        auto* knob = MakeBox(logo->transform(), "Knob", bottom, {x, 3}, {76, 76});
        Image* im = AddImage(*knob, Palette::Gold);
        im->sprite = Sprite::Circle(1).WithOutline(Metrics::Outline, Palette::Ink);
    }
    return logo;
}

GameObject* MakeSpinner(Transform& parent, Vec2 anchor, Vec2 position, float size, Color color) {
    auto* box = MakeBox(parent, "Spinner", anchor, position, {size, size});
    // The spin component is on the outer box and the arc on a child filling it, so the pieces turn
    // together.
    box->gameObject().AddComponent<UISpin>();
    auto* arc = MakeFill(box->transform(), "Arc");
    AddPiece(*arc, {Arc(0.5f, 0.34f, 0, 270, 36)}, color, color);
    // A round end on the leading edge, so it reads as motion rather than as a symbol.
    AddCircle(*arc, Polar(0.42f, 0), 0.16f, color);
    return &box->gameObject();
}

}  // namespace knot::ui
