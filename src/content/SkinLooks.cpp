/*
 * Gives each good character the data for its skins when it is built, so that a later switch only
 * has to apply it. A palette per skin maps part names to colours; DressForSkins matches these to
 * the body's renderers and stores the differences in a CharSkinC, one slot per skin. Pieces that
 * only the costume needs are built hidden and toggled by listeners on the skin slots, while held
 * objects get their own SkinC. The picture functions at the end read the same palettes without
 * needing a character, so the two agree on colours.
 */
#include "content/SkinLooks.h"

#include <string>
#include <string_view>
#include <vector>

#include "characters/CharacterC.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "skins/CharSkinC.h"
#include "skins/SkinC.h"

namespace knot {
namespace {

using CharacterTemplates::Look;

constexpr Color kInk{0.13f, 0.09f, 0.1f, 1};
constexpr Color kClear{0, 0, 0, 0};
constexpr Color kPaleOutline{0.64f, 0.64f, 0.7f};
// The sorting orders of the character templates that the extras sit between.
constexpr int kChestOrder = 7;
constexpr int kHeadOrder = 11;

// The name is only viewed, not owned, so entries must be made from string literals or other text
// that outlives the palette.
struct PartColor {
    std::string_view part;
    Color color;
};
using Palette = std::vector<PartColor>;

// Scales red, green and blue but keeps alpha, so a factor below 1 darkens without making the part
// see-through. The costume's neck, at 0.8, turns {0.8, 0.1, 0.12} into {0.64, 0.08, 0.096}.
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Head, neck, forearms and hands, in one colour as the templates paint them.
void Bare(Palette& p, Color skin) {
    p.insert(p.end(), {{"Head", skin},
                       {"LowerArm", skin},
                       {"OpenHand", skin},
                       {"Thumb", skin},
                       {"Neck", Shade(skin, 0.9f)},
                       {"ClosedHand", Shade(skin, 0.95f)},
                       {"Knuckles", Shade(skin, 0.7f)}});
}

// A porcelain figure: white skin, pale clothes, the ink outlines kept.
Palette White(Look look) {
    Palette p;
    const Color skin{0.97f, 0.96f, 0.95f};
    Bare(p, skin);
    // The girl's pelvis and legs take the skin colour because her dress ends at the skirt; the
    // boy's take the trousers. Parts left out, such as "Eye" and "Pupil", get no change and stay
    // as built.
    if (look == Look::Girl) {
        const Color dress{0.87f, 0.87f, 0.93f};
        p.insert(p.end(), {{"Chest", dress},
                           {"UpperArm", dress},
                           {"Skirt", dress},
                           {"Belt", {0.62f, 0.64f, 0.75f}},
                           {"Pelvis", skin},
                           {"UpperLeg", skin},
                           {"LowerLeg", skin},
                           {"Shoe", {0.58f, 0.6f, 0.68f}},
                           {"Hair", {0.84f, 0.85f, 0.89f}},
                           {"Ponytail", {0.78f, 0.79f, 0.84f}},
                           {"Bow", {0.6f, 0.65f, 0.8f}}});
    } else {
        const Color shirt{0.86f, 0.88f, 0.92f}, trousers{0.72f, 0.74f, 0.8f};
        p.insert(p.end(), {{"Chest", shirt},
                           {"UpperArm", shirt},
                           {"Stripe", {0.58f, 0.65f, 0.8f}},
                           {"Pelvis", trousers},
                           {"UpperLeg", trousers},
                           {"LowerLeg", trousers},
                           {"Shoe", {0.5f, 0.52f, 0.58f}},
                           {"Hair", {0.83f, 0.84f, 0.88f}}});
    }
    return p;
}

// A shadow figure: near-black body, pale outlines, white eyes and a red accent.
Palette Black(Look look) {
    Palette p;
    const Color skin{0.19f, 0.18f, 0.21f}, accent{0.9f, 0.17f, 0.24f};
    Bare(p, skin);
    // The strokes turn pale to stand out on the dark head, and the cheeks get zero alpha, which
    // hides them without touching their objects.
    p.insert(p.end(), {{"Knuckles", {0.42f, 0.42f, 0.47f}},
                       {"MouthHappy", {0.88f, 0.32f, 0.37f}},
                       {"MouthScared", {0.88f, 0.32f, 0.37f}},
                       {"Stroke", {0.86f, 0.86f, 0.9f}},
                       {"Cheek", kClear}});
    if (look == Look::Girl) {
        const Color dress{0.27f, 0.25f, 0.31f};
        p.insert(p.end(), {{"Chest", dress},
                           {"UpperArm", dress},
                           {"Skirt", dress},
                           {"Belt", accent},
                           {"Pelvis", skin},
                           {"UpperLeg", skin},
                           {"LowerLeg", skin},
                           {"Shoe", accent},
                           {"Hair", {0.08f, 0.08f, 0.09f}},
                           {"Ponytail", {0.1f, 0.1f, 0.11f}},
                           {"Bow", accent}});
    } else {
        const Color shirt{0.29f, 0.3f, 0.35f}, trousers{0.11f, 0.11f, 0.14f};
        p.insert(p.end(), {{"Chest", shirt},
                           {"UpperArm", shirt},
                           {"Stripe", accent},
                           {"Pelvis", trousers},
                           {"UpperLeg", trousers},
                           {"LowerLeg", trousers},
                           {"Shoe", {0.06f, 0.06f, 0.07f}},
                           {"Hair", {0.07f, 0.07f, 0.08f}}});
    }
    return p;
}

constexpr Color kSuitRed{0.8f, 0.1f, 0.12f};
// The sword hilts over the shoulders, leaning out beside the head, from the chest's centre.
constexpr Vec2 kHiltAt{0.32f, 0.45f}, kHiltSize{0.06f, 0.3f};
// Applied with the opposite sign to the side: the hilt at x = -0.32 gets +26 and the one at x =
// 0.32 gets -26, so the pair is mirrored.
constexpr float kHiltLean = 26;
constexpr Color kSuitBlack{0.14f, 0.12f, 0.13f};

// A red costume with black gloves and boots; the mask is the red head with
// the black eye patches the action switches on, its lenses the white pupils.
Palette Costume(Look look) {
    // Hair and bow have no entry because HiddenByMask lists them to be switched off. The ponytail
    // stays visible and, having no entry either, keeps its built colour.
    Palette p{{"Head", kSuitRed},
              {"Neck", Shade(kSuitRed, 0.8f)},
              {"Chest", kSuitRed},
              {"UpperArm", kSuitRed},
              {"LowerArm", kSuitRed},
              {"OpenHand", kSuitBlack},
              {"Thumb", kSuitBlack},
              {"ClosedHand", kSuitBlack},
              {"Knuckles", {0.38f, 0.33f, 0.34f}},
              {"Pelvis", kSuitBlack},
              {"UpperLeg", kSuitRed},
              {"LowerLeg", kSuitRed},
              {"Shoe", kSuitBlack},
              {"Pupil", {1, 1, 1}},
              {"MouthHappy", kSuitBlack},
              {"MouthScared", kSuitBlack},
              {"Stroke", {1, 1, 1}},
              {"Cheek", kClear}};
    // Only the parts that differ between the two bodies are added here; the boy's stripe is
    // painted in the suit's red so that it vanishes into the chest.
    if (look == Look::Girl)
        p.insert(p.end(), {{"Skirt", kSuitRed}, {"Belt", kSuitBlack}});
    else
        p.push_back({"Stripe", kSuitRed});
    return p;
}

// A renderer's part: its object's name, or its limb's for a limb's "Look",
// without the side ("UpperArmLeft/Look" is "UpperArm").
std::string PartOf(const SpriteRenderer& r) {
    const GameObject& go = r.gameObject();
    std::string name = go.name;
    // Limbs draw through a child called "Look", so that name alone would not tell an arm from a
    // leg. Without a parent the name stays "Look".
    if (name == "Look")
        if (Transform* limb = go.transform().parent()) name = limb->gameObject().name;
    // "UpperArmLeft" loses its last four letters and becomes "UpperArm", so one palette entry
    // serves both sides. The size check keeps an object called just "Left" from ending up with an
    // empty name.
    for (std::string_view side : {"Left", "Right"})
        if (name.size() > side.size() && name.ends_with(side)) name.resize(name.size() - side.size());
    return name;
}

// A linear search in which the first entry for a part wins. The result points into the palette, so
// it is valid only while that palette lives unchanged; null means that the skin has no colour for
// the part.
const Color* ColorFor(const Palette& palette, std::string_view part) {
    for (const PartColor& pc : palette)
        if (pc.part == part) return &pc.color;
    return nullptr;
}

// Default yields an empty palette, so every lookup in it gives null and SkinPartColor falls
// through to the built colours.
Palette PaletteFor(Skins skin, Look look) {
    switch (skin) {
        case Skins::WhiteCharacter:
            return White(look);
        case Skins::BlackCharacter:
            return Black(look);
        case Skins::Deadpool:
            return Costume(look);
        case Skins::Default:
            break;
    }
    return {};
}

// The boy as the templates build him.
Color BuiltColor(std::string_view part) {
    // These values must follow the character templates by hand where they are written out, as for
    // the stripe. A name not listed, such as "Neck", falls back to the plain skin colour.
    const CharacterTemplates::Palette p = CharacterTemplates::PaletteOf(Look::Boy);
    if (part == "Head" || part == "LowerArm" || part == "OpenHand") return p.skin;
    if (part == "Chest" || part == "UpperArm") return p.shirt;
    if (part == "Pelvis" || part == "UpperLeg" || part == "LowerLeg") return p.pants;
    if (part == "Stripe") return {1, 1, 1, 0.85f};
    if (part == "Shoe") return p.shoes;
    if (part == "Hair") return p.hair;
    if (part == "Eye") return p.eyeWhite;
    if (part == "Pupil") return p.pupil;
    if (part == "MouthScared") return p.mouth;
    return p.skin;
}

SpriteRenderer* Extra(Transform& parent, const char* name, Sprite sprite, Color color, int order, Vec2 at,
                      float rotation = 0) {
    return SpriteRenderer::CreateChild(parent, name, std::move(sprite), color, order, Vec3(at), rotation);
}

}  // namespace

// Side multiplies x only: the outer corner {0.17, 0.1} stays put for +1 and becomes {-0.17, 0.1}
// for -1. Mirroring also reverses the winding of the points, so the polygon code is given both
// directions. Other values of side would stretch the patch.
std::vector<Vec2> MaskPatch(int side) {
    // An almond round the eye, its outer corner swept up.
    std::vector<Vec2> patch{{-0.1f, -0.04f}, {-0.03f, -0.1f}, {0.07f, -0.09f}, {0.15f, -0.01f},
                            {0.17f, 0.1f},   {0.08f, 0.1f},   {-0.04f, 0.07f}, {-0.11f, 0.03f}};
    for (Vec2& p : patch)
        p.x *= static_cast<float>(side);
    return patch;
}

namespace {

// The costume's pieces that the plain body lacks, built hidden: the mask's
// eye patches, black side panels, a belt buckle and two sword hilts over the
// shoulders.
std::vector<Ref<GameObject>> CostumeExtras(GameObject& body) {
    std::vector<Ref<GameObject>> out;
    // Makes an inactive group and lists it for the listeners. Only groups are listed: their pieces
    // are children and show or vanish with them, so a new piece needs a group as its parent.
    auto hidden = [&](Transform* parent, const char* name) {
        GameObject* go = GameObject::Create(name, parent);
        go->SetActive(false);
        out.emplace_back(go);
        return &go->transform();
    };
    // A body without a head or a chest just lacks the pieces that hang there.
    if (Transform* head = body.transform().Find("Head")) {
        Transform& mask = *hidden(head, "MaskPatches");
        // Runs for -1 and +1, placing the patches at x = -0.1 and 0.1, one order above the head so
        // that they cover it.
        for (int side = -1; side <= 1; side += 2) {
            const float s = static_cast<float>(side);
            Extra(mask, "Patch", Sprite::Polygon(MaskPatch(side)), kSuitBlack, kHeadOrder + 1,
                  {0.1f * s, 0.035f});
        }
    }
    if (Transform* chest = body.transform().Find("Chest")) {
        Transform& panels = *hidden(chest, "SidePanels");
        for (int side = -1; side <= 1; side += 2)
            Extra(panels, "Panel", Sprite::Capsule({0.075f, 0.42f}), kSuitBlack, kChestOrder + 1,
                  {0.145f * static_cast<float>(side), -0.02f});
        // The hilts get order 5 and their guards 6, both below the chest's 7, so the body covers
        // their lower ends.
        Transform& swords = *hidden(chest, "Swords");
        for (int side = -1; side <= 1; side += 2) {
            float s = static_cast<float>(side);
            SpriteRenderer* hilt =
                Extra(swords, "Hilt", Sprite::Capsule(kHiltSize).WithOutline(0.02f, kInk), kSuitBlack,
                      kChestOrder - 2, {kHiltAt.x * s, kHiltAt.y}, -kHiltLean * s);
            // The guard is a child of the hilt, so its offset and angle follow the hilt's lean and
            // need no mirroring.
            Extra(hilt->transform(), "Guard",
                  Sprite::RoundedBox({0.15f, 0.04f}, 0.015f).WithOutline(0.015f, kInk), {0.62f, 0.64f, 0.7f},
                  kChestOrder - 1, {0, -0.1f});
        }
        Transform& buckle = *hidden(chest, "Buckle");
        SpriteRenderer* ring = Extra(buckle, "Ring", Sprite::Circle(0.15f).WithOutline(0.02f, kInk),
                                     kSuitBlack, kChestOrder + 1, {0, -0.3f});
        // Ring and plate take orders 8 and 9, which keeps the red plate on top of its black ring.
        Extra(ring->transform(), "Plate", Sprite::Circle(0.09f), kSuitRed, kChestOrder + 2, {});
    }
    return out;
}

// What the costume hides: the hair over the brow and the girl's bow; the
// girl's ponytail stays out of the mask.
std::vector<Ref<GameObject>> HiddenByMask(GameObject& body) {
    // Paths that the body lacks are skipped, so a boy without a bow gives a shorter list.
    std::vector<Ref<GameObject>> out;
    for (const char* path : {"Head/Hair", "Head/Bow"})
        if (Transform* t = body.transform().Find(path)) out.emplace_back(&t->gameObject());
    return out;
}

// The listeners may run long after the character was dressed, so a reference whose object is gone
// is passed over.
void SetAllActive(const std::vector<Ref<GameObject>>& objects, bool active) {
    for (const Ref<GameObject>& ref : objects)
        if (GameObject* go = ref.get()) go->SetActive(active);
}

// The held object keeps one colour per skin through its own SkinC.
void DressHeld(GameObject* held, bool left, Look look) {
    // An empty hand, an object without the expected main part or a part without a renderer ends
    // the work before any SkinC is added.
    if (!held) return;
    const char* main = look == Look::Girl ? "Bag" : "Balloon";
    Transform* t = held->transform().Find(main);
    if (!t) return;
    auto* renderer = t->gameObject().GetComponent<SpriteRenderer>();
    if (!renderer) return;
    auto* skin = held->AddComponent<SkinC>();
    skin->spriteSkinInfo.SPs = {renderer};
    if (look == Look::Girl) {
        skin->spriteSkinInfo.ChangeInfos = {{Skins::WhiteCharacter, true, {0.9f, 0.9f, 0.95f}},
                                            {Skins::BlackCharacter, true, {0.17f, 0.16f, 0.2f}},
                                            {Skins::Deadpool, true, kSuitBlack}};
        // The clasp needs a SkinC of its own because its colours differ from the bag's. It has no
        // entry for the shadow skin.
        if (Transform* clasp = held->transform().Find("Clasp"))
            if (auto* r = clasp->gameObject().GetComponent<SpriteRenderer>()) {
                auto* claspSkin = clasp->gameObject().AddComponent<SkinC>();
                claspSkin->spriteSkinInfo.SPs = {r};
                claspSkin->spriteSkinInfo.ChangeInfos = {{Skins::WhiteCharacter, true, {0.72f, 0.74f, 0.8f}},
                                                         {Skins::Deadpool, true, kSuitRed}};
            }
    } else {
        // The two balloons get different colours in each skin, so the pair stays distinguishable;
        // in the costume the left one is red and the right one black.
        skin->spriteSkinInfo.ChangeInfos = {
            {Skins::WhiteCharacter, true, left ? Color{0.97f, 0.97f, 1.0f} : Color{0.84f, 0.87f, 0.95f}},
            {Skins::BlackCharacter, true, left ? Color{0.22f, 0.22f, 0.26f} : Color{0.9f, 0.17f, 0.24f}},
            {Skins::Deadpool, true, left ? kSuitRed : kSuitBlack}};
    }
}

}  // namespace

void DressForSkins(CharacterC& character, const CharacterTemplates::CharacterSetup& setup) {
    if (character.IsBadGuy) return;
    GameObject& root = character.gameObject();
    Transform* bodyT = root.transform().Find("Body");
    if (!bodyT) return;
    GameObject& body = bodyT->gameObject();
    const Look look = setup.look;

    // The body as built; the costume's extras only ever show in the costume.
    std::vector<SpriteRenderer*> renderers = body.GetComponentsInChildren<SpriteRenderer>(true);
    // Made after the renderer list was taken, so the extras stay out of it. Otherwise the loop
    // below would record pale outlines for the hilts, guards and buckle ring in the shadow skin.
    std::vector<Ref<GameObject>> extras = CostumeExtras(body);
    std::vector<Ref<GameObject>> masked = HiddenByMask(body);

    auto* skin = root.AddComponent<CharSkinC>();
    // Slots are indexed by the enum's value, so the values of Skins must run from 0 to kSkinCount
    // - 1.
    skin->charSkinInfos.resize(kSkinCount);
    for (Skins s : EnumValues<Skins>::values) {
        CharSkinInfo& info = skin->charSkinInfos[static_cast<std::size_t>(s)];
        info.Skin = s;
        // Default records no changes here, only its number; its slot gets a listener below.
        if (s == Skins::Default) continue;
        const Palette palette = PaletteFor(s, look);
        for (SpriteRenderer* r : renderers) {
            const std::string part = PartOf(*r);
            // Held things are coloured by DressHeld. Without this skip, those with an outline
            // would still pick up the shadow skin's pale one.
            if (part == "Balloon" || part == "Bag" || part == "Clasp") continue;
            const Color* color = ColorFor(palette, part);
            // The shadow figure swaps ink outlines for pale ones, or its limbs would melt together.
            bool paleOutline = s == Skins::BlackCharacter && r->sprite.outlineWidth > 0;
            // Colour and outline are independent: in the shadow skin, an outlined part that the
            // palette lacks still gets a change, with ChangeColor false. With neither, nothing is
            // recorded.
            if (!color && !paleOutline) continue;
            CharSkinSprite change;
            change.SP = r;
            change.ChangeColor = color != nullptr;
            if (color) change.Color_ = *color;
            change.ChangeSprite = paleOutline;
            // Keeps the sprite's shape and outline width and swaps only the outline colour. The
            // values equal kPaleOutline, which SkinOutlineColor hands to the pictures, so change
            // both together.
            if (paleOutline)
                change.Sprite_ = r->sprite.WithOutline(r->sprite.outlineWidth, {0.64f, 0.64f, 0.7f});
            info.SpriteChanges.push_back(std::move(change));
        }
    }
    // Slot 0 is taken to be Default. The lists are captured by value because the listener outlives
    // this function. The white and shadow slots get no listener here, so leaving the costume for
    // one of them needs Default's action to run in between.
    skin->charSkinInfos[0].OnSkinChangeAction.AddListener([extras, masked] {
        SetAllActive(extras, false);
        SetAllActive(masked, true);
    });
    skin->charSkinInfos[static_cast<std::size_t>(Skins::Deadpool)].OnSkinChangeAction.AddListener(
        [extras, masked] {
            SetAllActive(extras, true);
            SetAllActive(masked, false);
        });

    // Either hand may be empty; the flag only matters for the balloons, whose colours differ by
    // hand.
    DressHeld(character.leftObjInHand.get(), true, look);
    DressHeld(character.rightObjInHand.get(), false, look);
}

// Uses the boy's palette and falls back to his built colour: "Eye" in the white skin has no entry
// and gives the template's eye white. The colour is returned by value, as the palette dies with
// the call.
Color SkinPartColor(Skins skin, std::string_view part) {
    const Palette palette = PaletteFor(skin, Look::Boy);
    const Color* color = ColorFor(palette, part);
    return color ? *color : BuiltColor(part);
}

Color SkinOutlineColor(Skins skin) {
    return skin == Skins::BlackCharacter ? kPaleOutline : kInk;
}

// Names the same skin whose listener switches the eye patches on in DressForSkins; another masked
// skin would need both places changed.
bool SkinWearsMask(Skins skin) {
    return skin == Skins::Deadpool;
}

}  // namespace knot
