/*
 * Builds the skin shop from interface boxes: a panel with a title, a close button, a coin counter
 * and one card per entry of kOffers. BuildShopPage makes the page and calls Card for the offers,
 * and Card calls Figure to draw the skin on its stage. The code here only creates the objects,
 * fills in the fields of UIShop and UISkinButton and forwards presses to them; buying and wearing
 * are left to those classes. Drawing order follows creation order, so whatever lies behind has to
 * be made first.
 */
#include "content/ui/ShopPage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/SkinLooks.h"
#include "content/ui/UiStyle.h"
#include "engine/gui/Toggle.h"
#include "skins/UIShop.h"
#include "skins/UISkinButton.h"
#include "ui/TextBoxLerpValue.h"

namespace knot {
namespace {

using namespace ui;

// What the shop offers. A price is what its button shows and what the purchase takes.
struct Offer {
    Skins skin;
    const char* title;
    int price;  // coins; unused for an advert skin
    bool byAdvert;
};
// The order here is the order of the slots: the first two entries fill the upper row and the next
// two the lower one. A coin price is also turned into the text of its button, so 300 is shown as
// 300.
constexpr Offer kOffers[] = {
    {Skins::Default, "Classic", 0, false},
    {Skins::WhiteCharacter, "Porcelain", 300, false},
    {Skins::BlackCharacter, "Shadow", 0, true},
    {Skins::Deadpool, "Red Mask", 1500, false},
};

// Width and height in interface units. BuildShopPage places the cards at fixed positions that suit
// this size, so a change here means checking the spacing there.
constexpr Vec2 kCard{430, 580};
constexpr Color kStage{0.82f, 0.91f, 0.99f};

// Positions count from the parent's centre. A line of 0 leaves the outline off, and the outline
// colour then has no effect. The shape ignores presses, so a picture on a card does not swallow
// the card's own press.
Image* Shape(Transform& parent, const char* name, Sprite sprite, Color color, Vec2 at, Vec2 size,
             Color outline, float line = 4) {
    auto* box = MakeBox(parent, name, {0.5f, 0.5f}, at, size);
    auto* im = box->gameObject().AddComponent<Image>();
    im->sprite = line > 0 ? sprite.WithOutline(line, outline) : std::move(sprite);
    im->color = color;
    im->raycastTarget = false;
    return im;
}

// The boy standing in `skin`, drawn with the interface's shapes; his parts
// are where the character templates put them, `scale` units to a metre.
void Figure(Transform& stage, Skins skin) {
    // With 128 units to a metre and the pelvis 0.15 m below the stage's centre, the shoes end
    // about 130 units below the centre, (-0.865 - 0.15) * 128, and the hair about 131 above it,
    // (1.17 - 0.15) * 128. That fits the stage's height of 300, so a larger k needs a taller
    // stage.
    const float k = 128;
    const Vec2 origin{0, -0.15f * k};
    const Color line = SkinOutlineColor(skin);
    auto at = [&](Vec2 p) { return origin + p * k; };
    // Takes position and size in metres measured from the pelvis and scales both by k; the outline
    // width w is already in interface units and is not scaled.
    auto part = [&](const char* name, Sprite sprite, std::string_view look, Vec2 p, Vec2 size, float w = 4) {
        return Shape(stage, name, std::move(sprite), SkinPartColor(skin, look), at(p), size * k, line, w);
    };
    // A straight bar from `a` to `b`, `thick` across, for the pieces that lean.
    auto bar = [&](const char* name, Vec2 a, Vec2 b, float thick, Color color, float w) {
        // The two ends must differ, because their distance is a divisor. n is half the thickness
        // at right angles to the bar: from (0, 0) to (0.3, 0) with a thickness of 0.06 it is (0,
        // 0.03), which puts the corners 0.03 to either side.
        const Vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        const Vec2 n{-d.y / len * thick * 0.5f, d.x / len * thick * 0.5f};
        std::vector<Vec2> corners{a - n, b - n, b + n, a + n};
        // The polygon is fitted to the box it is given, so that box must be the bounds of the
        // corners; another size would stretch the bar.
        Vec2 lo = corners[0], hi = corners[0];
        for (Vec2 c : corners)
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)}, hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
        Shape(stage, name, Sprite::Polygon(std::move(corners)), color, at((lo + hi) * 0.5f), (hi - lo) * k,
              line, w);
    };
    if (SkinWearsMask(skin))
        for (float side : {-1.0f, 1.0f}) {
            // A sword over each shoulder behind the body, its guard just above the shoulder.
            const Vec2 dir{0.44f * side, 0.9f}, across{0.9f, -0.44f * side}, mid{0.32f * side, 0.78f};
            // dir is almost exactly 1 long, so the hilt measures about 0.3 m. across is at right
            // angles to it (0.44 * 0.9 - 0.9 * 0.44 = 0) for both sides, which keeps the guard
            // square to the hilt.
            bar("Hilt", mid - dir * 0.15f, mid + dir * 0.15f, 0.06f, SkinPartColor(skin, "Pelvis"), 3);
            const Vec2 guard = mid - dir * 0.1f;
            bar("Guard", guard - across * 0.075f, guard + across * 0.075f, 0.04f, {0.62f, 0.64f, 0.7f}, 2);
        }
    // side mirrors the pair, so 0.1 * side gives -0.1 and 0.1. The legs come before the pelvis,
    // which hides their upper ends: a thigh reaches up to -0.06 and the pelvis starts at -0.12.
    for (float side : {-1.0f, 1.0f}) {
        part("Shin", Sprite::Capsule({1, 1}), "UpperLeg", {0.1f * side, -0.64f}, {0.15f, 0.4f});
        part("Thigh", Sprite::Capsule({1, 1}), "UpperLeg", {0.1f * side, -0.27f}, {0.16f, 0.42f});
        part("Shoe", Sprite::RoundedBox({1, 1}, 7), "Shoe", {0.13f * side, -0.81f}, {0.2f, 0.11f});
    }
    part("Pelvis", Sprite::RoundedBox({1, 1}, 12), "Pelvis", {0, 0}, {0.36f, 0.24f});
    part("Chest", Sprite::Capsule({1, 1}), "Chest", {0, 0.33f}, {0.38f, 0.52f});
    if (SkinWearsMask(skin)) {
        // The costume's black pieces are the colour of its black belt.
        for (float side : {-1.0f, 1.0f})
            part("Panel", Sprite::Capsule({1, 1}), "Pelvis", {0.145f * side, 0.31f}, {0.075f, 0.42f}, 0);
        // The plate in the chest's colour lies on this larger disc and leaves a ring of it
        // showing, (0.15 - 0.09) / 2 = 0.03 m wide.
        part("Buckle", Sprite::Circle(1), "Pelvis", {0, 0.03f}, {0.15f, 0.15f}, 3);
        part("Plate", Sprite::Circle(1), "Chest", {0, 0.03f}, {0.09f, 0.09f}, 0);
    } else {
        part("Stripe", Sprite::Box({1, 1}), "Stripe", {0, 0.35f}, {0.34f, 0.07f}, 0);
    }
    // The parts of an arm overlap so that no gap shows at the elbow: the upper arm ends at 0.19
    // and the lower arm reaches up to 0.24.
    for (float side : {-1.0f, 1.0f}) {
        part("UpperArm", Sprite::Capsule({1, 1}), "UpperArm", {0.245f * side, 0.37f}, {0.13f, 0.36f});
        part("LowerArm", Sprite::Capsule({1, 1}), "LowerArm", {0.245f * side, 0.08f}, {0.12f, 0.32f});
        part("Hand", Sprite::Circle(1), "OpenHand", {0.245f * side, -0.09f}, {0.17f, 0.17f});
    }
    const Vec2 head{0, 0.88f};
    part("Neck", Sprite::Capsule({1, 1}), "Head", head + Vec2{0, -0.27f}, {0.13f, 0.2f});
    part("Head", Sprite::Circle(1), "Head", head, {0.58f, 0.58f});
    if (SkinWearsMask(skin)) {
        for (int side = -1; side <= 1; side += 2) {
            // The middle of the patch's span is (0.17 - 0.11) / 2 = 0.03, so a box centred 0.13
            // from the head's middle puts the patch's own zero at 0.10, next to the eye at 0.105.
            const float s = static_cast<float>(side);
            // The patch's points span x from -0.11 to 0.17 (mirrored), y from -0.1 to 0.1.
            Shape(stage, "Patch", Sprite::Polygon(MaskPatch(side)), {0.14f, 0.12f, 0.13f},
                  at(head + Vec2{0.13f * s, 0.035f}), Vec2{0.28f, 0.2f} * k, line, 0);
        }
    } else {
        part("Hair", Sprite::Polygon(CharacterTemplates::BoyHairOutline()), "Hair",
             head + Vec2{0.005f, 0.155f}, {0.55f, 0.27f});
    }
    for (float side : {-1.0f, 1.0f}) {
        // Drawn after the patch or the hair so that the eyes stay on top of either.
        part("Eye", Sprite::Circle(1), "Eye", head + Vec2{0.105f * side, 0.04f}, {0.165f, 0.165f}, 3);
        part("Pupil", Sprite::Circle(1), "Pupil", head + Vec2{0.105f * side, 0.04f}, {0.09f, 0.09f}, 0);
    }
    part("Mouth", Sprite::Capsule({1, 1}), "MouthScared", head + Vec2{0, -0.13f}, {0.08f, 0.1f}, 3);
}

// Builds one card and hands its changing parts to the UISkinButton on it. The card's face and the
// offer button run the same click; the stage, the name and the in-use row ignore presses, so a
// press on them lands on the card.
void Card(Transform& panel, const Offer& offer, Vec2 position) {
    auto* card = MakeBox(panel, std::string("Skin") + ToString(offer.skin), {0.5f, 0.5f}, position, kCard);
    Image* face = AddImage(*card, Palette::White, Metrics::Radius);
    face->sprite = RoundedSprite(Metrics::Radius, Metrics::Outline, Palette::Ink);
    face->raycastTarget = true;
    auto* skinButton = card->gameObject().AddComponent<UISkinButton>();
    skinButton->skin = offer.skin;
    skinButton->GetByRewardAd = offer.byAdvert;
    // The listener keeps a Ref and asks it again at each press, so a press does nothing when there
    // is no button left to get.
    Ref<UISkinButton> self = skinButton;
    auto click = [self] {
        if (UISkinButton* b = self.get()) b->ClickOnSkin();
    };
    auto* press = card->gameObject().AddComponent<Button>();
    press->targetGraphic = face;
    press->onClick.AddListener(click);

    // Stretched between the card's sides: the width is the card's less 44, so 430 leaves 386, with
    // 22 units free at the left, at the right and above.
    auto* stage = MakeBox(card->transform(), "Stage", {0, 1}, {1, 1}, {0, -22}, {-44, 300}, {0.5f, 1});
    AddImage(*stage, kStage, Metrics::Radius - 12)->raycastTarget = false;
    Figure(stage->transform(), offer.skin);
    MakeText(card->transform(), "Name", offer.title, TypeSize::Body * 1.1f, Palette::Ink, {0.5f, 1},
             {0, -362}, {kCard.x - 40, 70}, TextAnchor::MiddleCenter, FontStyle::Bold)
        ->raycastTarget = false;

    // Not owned: the offer. Pressing it is pressing the card.
    const Vec2 bottom{0.5f, 0}, slot{0, 88}, slotSize{kCard.x - 70, 124};
    StyledButton get =
        offer.byAdvert
            ? MakeIconLabelButton(card->transform(), "GetByAdvert", Icon::Video, "Free", bottom, slot,
                                  slotSize, Palette::Purple, click)
            : MakeIconLabelButton(card->transform(), "Buy", Icon::Coin, std::to_string(offer.price), bottom,
                                  slot, slotSize, Palette::Orange, click);
    skinButton->buttonGet = &get.rect->gameObject();
    // Only a coin offer hands its label over as the price text; the label of an advert offer is a
    // word, not a number.
    if (!offer.byAdvert) skinButton->PriceText = get.label;

    // Owned: a check box that is ticked while the skin is worn.
    auto* owned = MakeBox(card->transform(), "InUse", bottom, slot, slotSize - Vec2{0, 10});
    AddImage(*owned, Palette::PaperShade, Metrics::ButtonRadius)->raycastTarget = false;
    auto* box = MakeBox(owned->transform(), "Box", {0, 0.5f}, {80, 0}, {76, 76});
    Image* boxImage = AddImage(*box, Palette::White, 14);
    boxImage->sprite = RoundedSprite(14, Metrics::Outline, Palette::Ink);
    boxImage->raycastTarget = false;
    std::vector<Vec2> tick{{-0.45f, 0.05f}, {-0.25f, 0.25f}, {-0.08f, 0.05f},
                           {0.3f, 0.45f},   {0.48f, 0.25f},  {-0.08f, -0.38f}};
    Image* check = Shape(box->transform(), "Check", Sprite::Polygon(std::move(tick)), Palette::Green, {4, 6},
                         {66, 62}, Palette::Ink, 0);
    MakeText(owned->transform(), "Label", "In use", TypeSize::Button * 0.9f, Palette::Ink, {0.5f, 0.5f},
             {50, 0}, {220, 100}, TextAnchor::MiddleCenter, FontStyle::Bold)
        ->raycastTarget = false;
    auto* toggle = owned->gameObject().AddComponent<Toggle>();
    toggle->graphic = check;
    // The box only displays a state, so it takes no input of its own.
    toggle->interactable = false;
    skinButton->toggleInUse = toggle;
}

// A page of its own with its own order, not a child of the shop. OK and the back button share one
// close, which hides this message and leaves the shop as it is.
UIPage* NotEnoughCoinsMessage() {
    auto* page = MakePage<UIPage>("NotEnoughCoins", Order::Message);
    MakeScrim(page->transform());
    Image* panel = MakePanel(page->transform(), "Panel", {820, 620});
    MakeTitle(panel->transform(), "Not enough coins", 60);
    MakeCoin(panel->transform(), "Coin", {0.5f, 0.5f}, {0, 40}, 120);
    MakeText(panel->transform(), "Hint", "Win more levels to earn coins.", TypeSize::Body, Palette::InkSoft,
             {0.5f, 0.5f}, {0, -70}, {720, 80});
    Ref<UIPage> self = page;
    auto close = [self] {
        if (UIPage* p = self.get()) p->ShowHide(false);
    };
    MakeButton(panel->transform(), "Ok", "OK", {0.5f, 0}, {0, 130}, {380, 140}, Palette::Green, close);
    page->onPhysicalBackButtonPressed.AddListener(close);
    return page;
}

}  // namespace

UIShop* BuildShopPage() {
    // Stays open until the function returns, so the objects made and the fields set below, the
    // message page included, all fall within it.
    Engine::ConstructionScope scope;
    auto* shop = MakePage<UIShop>("SkinShop", Order::Shop);
    MakeScrim(shop->transform());
    Image* panel = MakePanel(shop->transform(), "Panel", {1000, 1640}, {0, -30});
    Transform& p = panel->transform();
    MakeTitle(p, "Skins", 56);
    Ref<UIShop> self = shop;
    auto close = [self] {
        if (UIShop* s = self.get()) s->ShowHide(false);
    };
    MakeIconButton(p, "Close", Icon::Close, {1, 1}, {-20, -20}, Palette::Red, close);
    shop->onPhysicalBackButtonPressed.AddListener(close);

    // The coins, on the shop's own counter.
    auto* purse = MakeBox(p, "Coins", {0.5f, 1}, {0, -235}, {440, 120});
    AddImage(*purse, Palette::PaperShade, 60)->raycastTarget = false;
    MakeCoin(purse->transform(), "Coin", {0, 0.5f}, {70, 0}, 84);
    Text* amount = MakeText(purse->transform(), "Amount", "0", TypeSize::Heading, Palette::Ink, {0.5f, 0.5f},
                            {45, 0}, {300, 100}, TextAnchor::MiddleCenter, FontStyle::Bold);
    amount->raycastTarget = false;
    // The counter sits on the same object as the text it is given, and the shop reaches it through
    // MoneybartextShop.
    auto* counter = amount->gameObject().AddComponent<TextBoxLerpValue>();
    counter->textbox = amount;
    shop->MoneybartextShop = counter;

    for (std::size_t i = 0; i < std::size(kOffers); ++i) {
        // Even indexes go left and odd ones right. Columns 470 apart leave 40 units between cards
        // 430 wide, and rows 610 apart leave 30 between cards 580 high. There are only four
        // places: an index of 4 would land on top of index 2, so a fifth offer needs a new layout.
        const float x = i % 2 == 0 ? -235.0f : 235.0f;
        const float y = i < 2 ? 120.0f : -490.0f;
        Card(p, kOffers[i], {x, y});
    }
    shop->UINotEnoughMoneyMassage = NotEnoughCoinsMessage();
    return shop;
}

}  // namespace knot
