#pragma once
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/gui/Button.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasGroup.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/Image.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/RectTransform.h"
#include "engine/gui/Text.h"
#include "ui/UIPage.h"

// The look every page of the game shares: one palette, one set of type
// sizes and factories for the pieces pages are made of. Layouts are in
// canvas units at the reference resolution 1080 x 1920 (portrait); the
// canvas scaler keeps their proportions on any screen.
//
// Typical page:
//   Engine::ConstructionScope scope;            // fields before Awake
//   auto* page = ui::MakePage<UISettings>("Settings", ui::Order::Popup);
//   ui::MakeScrim(page->transform());           // dims and blocks what is behind
//   auto* panel = ui::MakePanel(page->transform(), "Panel", {900, 1200});
//   ui::MakeTitle(panel->transform(), "Settings");
//   ui::MakeIconButton(panel->transform(), "Close", ui::Icon::Close, ...);
namespace knot::ui {

// Colours. Saturated faces with white type for controls, a warm cream panel
// with ink-blue type for content, gold for coins and stars.
namespace Palette {
inline constexpr Color Ink{0.15f, 0.18f, 0.32f};           // dark type, outlines, icons on light
inline constexpr Color InkSoft{0.38f, 0.42f, 0.56f};       // secondary type on light
inline constexpr Color Paper{1.0f, 0.975f, 0.93f};         // panels
inline constexpr Color PaperShade{0.91f, 0.87f, 0.80f};    // panel lip and wells inside panels
inline constexpr Color Scrim{0.05f, 0.07f, 0.16f, 0.62f};  // behind pop-ups
inline constexpr Color Sky{0.36f, 0.68f, 0.98f};           // menu background top
inline constexpr Color SkyDeep{0.20f, 0.45f, 0.86f};       // menu background bottom
inline constexpr Color Green{0.30f, 0.80f, 0.36f};         // play, confirm, owned
inline constexpr Color Blue{0.24f, 0.56f, 0.96f};          // neutral actions, open levels
inline constexpr Color Orange{1.0f, 0.60f, 0.16f};         // shop, offers, next to play
inline constexpr Color Red{0.94f, 0.31f, 0.31f};           // close, danger, fail
inline constexpr Color Purple{0.58f, 0.40f, 0.90f};        // missions, tips
inline constexpr Color Locked{0.66f, 0.69f, 0.76f};        // locked levels and disabled faces
inline constexpr Color LockedInk{0.47f, 0.50f, 0.58f};     // type and icons on locked faces
inline constexpr Color Gold{1.0f, 0.80f, 0.16f};           // coins, stars
inline constexpr Color GoldDeep{0.86f, 0.56f, 0.06f};      // coin rims, star edges
inline constexpr Color Glow{1.0f, 0.93f, 0.45f, 0.75f};    // the level to play next
inline constexpr Color White{1, 1, 1};
// The face colour darkened for the lip under a raised button.
Color Lip(Color face);
}  // namespace Palette

// Type sizes in canvas units (DejaVu Sans).
namespace TypeSize {
inline constexpr float Display = 120;  // big numbers, stamps
inline constexpr float Title = 88;     // page titles
inline constexpr float Heading = 64;   // panel headings
inline constexpr float Button = 58;    // button labels
inline constexpr float Body = 46;      // running text
inline constexpr float Small = 36;     // captions, version text
}  // namespace TypeSize

// Drawing order of page canvases: higher draws above and takes the press first.
namespace Order {
inline constexpr int Hud = 10;      // in-level controls
inline constexpr int Menu = 20;     // the level select and other full pages
inline constexpr int TopBar = 30;   // the coin bar over the menu
inline constexpr int List = 40;     // the level lists
inline constexpr int Popup = 60;    // settings, tips, win screen
inline constexpr int Shop = 65;     // the skin shop, over the win screen that opens it
inline constexpr int Message = 70;  // small messages over pop-ups
inline constexpr int Loading = 90;  // the loading cover, above everything
}  // namespace Order

// Corner radii and sizes the pieces share.
namespace Metrics {
inline constexpr float Radius = 36;  // panels
inline constexpr float ButtonRadius = 30;
inline constexpr float Lip = 12;     // depth of a raised button
inline constexpr float Outline = 6;  // ink outline of faces
inline constexpr Vec2 ButtonSize{520, 150};
inline constexpr float IconButton = 140;  // diameter of a round icon button
inline constexpr float SafeTop = 48;      // kept clear at the top for phone notches
}  // namespace Metrics

enum class Icon {
    Close,
    Back,
    Next,
    Play,
    Settings,
    Shop,
    Reset,
    Tip,
    Home,
    Lock,
    Star,
    Coin,
    Check,
    Video,
    Levels
};

// A box under `parent`: anchors (a point, or a stretch from min to max), the
// position of its pivot from the anchor, and its size beyond the stretch.
RectTransform* MakeBox(Transform& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                       Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
RectTransform* MakeBox(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
// A box filling its parent, inset on each side.
RectTransform* MakeFill(Transform& parent, const std::string& name, RectOffset inset = {});
// An image on a box; rounded when `radius` > 0.
Image* AddImage(RectTransform& box, Color color, float radius = 0);

// A page: a canvas at `order` scaled from the reference resolution, a canvas
// group, and the page component T (UIPage or a page derived from it) with
// those set. Its content goes under page->transform(). The page starts hidden.
// T's Awake runs when this returns, or when an outer ConstructionScope
// closes: open one first when T's Awake reads fields you set afterwards.
template <class T = UIPage>
T* MakePage(const std::string& name, int order, float fadeDuration = 0.1f, Transform* parent = nullptr) {
    Engine::ConstructionScope scope;
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    go->AddComponent<CanvasScaler>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = order;
    auto* group = go->AddComponent<CanvasGroup>();
    T* page = go->AddComponent<T>();
    page->canvas = canvas;
    page->canvasGroup = group;
    page->fadeDuration = fadeDuration;
    return page;
}

// A full-screen tint behind a pop-up; it catches presses so nothing behind reacts.
Image* MakeScrim(Transform& page, Color color = Palette::Scrim);
// The menu's sky: a full-screen vertical gradient of two bands, drawn behind everything on the page.
void MakeSky(Transform& page);

// A rounded cream card with a shade lip, centred at `position` from the
// parent's centre. Put its content under the returned image's transform.
Image* MakePanel(Transform& parent, const std::string& name, Vec2 size, Vec2 position = {},
                 Color color = Palette::Paper);

// A text in a box. Sizes from TypeSize; the box clips nothing, it aligns.
Text* MakeText(Transform& parent, const std::string& name, const std::string& text, float size, Color color,
               Vec2 anchor, Vec2 position, Vec2 boxSize, TextAnchor align = TextAnchor::MiddleCenter,
               FontStyle style = FontStyle::Normal);
// A bold title across the top of `parent`, `top` units below its top edge.
Text* MakeTitle(Transform& parent, const std::string& text, float top = 60, Color color = Palette::Ink);

// A raised, rounded button: a lip in a darker shade, the face above it, a
// bold white label, and optionally an icon left of the label. The face sinks
// while held. `onClick` (optional) is added to the button's onClick.
struct StyledButton {
    RectTransform* rect = nullptr;  // the whole button, lip included
    Button* button = nullptr;
    Image* face = nullptr;  // recolour this for states (e.g. green when owned)
    Image* lip = nullptr;
    Text* label = nullptr;          // null when made without a label
    RectTransform* icon = nullptr;  // null when made without an icon
};
StyledButton MakeButton(Transform& parent, const std::string& name, const std::string& label, Vec2 anchor,
                        Vec2 position, Vec2 size = Metrics::ButtonSize, Color face = Palette::Green,
                        std::function<void()> onClick = nullptr, float labelSize = TypeSize::Button);
// Same, with an icon before the label (or alone when the label is empty).
StyledButton MakeIconLabelButton(Transform& parent, const std::string& name, Icon icon,
                                 const std::string& label, Vec2 anchor, Vec2 position, Vec2 size, Color face,
                                 std::function<void()> onClick = nullptr);
// A round raised button with a white icon: close, back, settings, shop.
StyledButton MakeIconButton(Transform& parent, const std::string& name, Icon icon, Vec2 anchor, Vec2 position,
                            Color face, std::function<void()> onClick = nullptr,
                            float diameter = Metrics::IconButton);
// Recolours a styled button's face and lip together.
void SetButtonColor(const StyledButton& b, Color face);

// An icon of vector shapes filling a box of `size` at `position` from the
// anchor. `cutout` colours the holes (a gear's centre, a lock's keyhole):
// pass the colour of what the icon sits on.
RectTransform* MakeIcon(Transform& parent, const std::string& name, Icon icon, Vec2 anchor, Vec2 position,
                        Vec2 size, Color color = Palette::White, Color cutout = Palette::Ink);
// A coin: a gold disc with a rim and an inner ring.
RectTransform* MakeCoin(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position,
                        float diameter);

// Sprites of the style, for pieces made by hand.
Sprite RoundedSprite(float radius, float outline = 0, Color outlineColor = Palette::Ink);
Sprite StarSprite(float innerRatio = 0.48f);

}  // namespace knot::ui
