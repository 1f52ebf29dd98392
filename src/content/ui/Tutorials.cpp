/*
 * Assembles three tutorial pieces from sprites, particles and small canvases: a hand that shows
 * how to draw a rope, an arrow at the screen edge and the lesson on the rope counter. Each Create
 * function makes a root object, puts the controlling component on it, builds the visible parts as
 * children and stores them in the component's fields. Movement and timing are left to those
 * components; nothing here runs after the pieces are built. Sorting orders decide what covers
 * what, with the lesson's darkness above the hand and the hand above its trail.
 */
#include "content/ui/Tutorials.h"

#include "content/ui/UiStyle.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "rope/Connectable.h"
#include "ui/ArrowPointer.h"
#include "ui/ButtonPulse.h"
#include "ui/HowTo.h"
#include "ui/HowToRopeCount.h"

namespace knot {

using namespace ui;

namespace {

// Above knobs, ropes and their previews.
constexpr int kHandOrder = 60;
// Far above the hand's orders, which run from 60 to 63, so the lesson's darkness covers a hand in
// the same scene.
constexpr int kLessonOrder = 400;

SpriteRenderer* Shape(Transform& parent, const std::string& name, Sprite sprite, Color color, Vec2 at,
                      int order, float rotation = 0) {
    return SpriteRenderer::CreateChild(parent, name, std::move(sprite), color, order, Vec3(at), rotation);
}

// A pointing hand whose fingertip is at its origin: a finger up, a palm
// below and right of it, the thumb folded along the palm.
GameObject* MakeHand(Transform* parent) {
    // The finger is 0.62 long and centred at -0.26, so its tip lies 0.05 above the origin. Whoever
    // places the hand therefore places the fingertip, and the lean applied at the end turns the
    // hand about that point. The palm has a higher order than the finger and hides its lower end,
    // from -0.45 down to -0.57.
    auto* hand = GameObject::Create("Hand", parent);
    Transform& h = hand->transform();
    constexpr float kLine = 0.05f;
    const Color skin = Palette::White;
    Shape(h, "Finger", Sprite::Capsule({0.2f, 0.62f}).WithOutline(kLine, Palette::Ink), skin, {0.04f, -0.26f},
          kHandOrder + 1);
    Shape(h, "Palm", Sprite::RoundedBox({0.56f, 0.5f}, 0.16f).WithOutline(kLine, Palette::Ink), skin,
          {0.2f, -0.7f}, kHandOrder + 2);
    Shape(h, "Thumb", Sprite::Capsule({0.18f, 0.36f}).WithOutline(kLine, Palette::Ink), skin, {-0.1f, -0.72f},
          kHandOrder + 3, 35);
    Shape(h, "Knuckles", Sprite::Capsule({0.36f, 0.12f}), {0.85f, 0.88f, 0.95f}, {0.28f, -0.55f},
          kHandOrder + 3);
    // The hand leans a little, as a finger on a screen does.
    h.SetLocalRotationZ(12);
    return hand;
}

ParticleSystem* MakeTrail(GameObject& hand) {
    auto* go = GameObject::Create("Trail", &hand.transform());
    auto* trail = go->AddComponent<ParticleSystem>();
    // Emission waits to be started through the HowTo's lineParticle field.
    trail->playOnAwake = false;
    // Runs on unscaled time, so the trail keeps moving while the game's time scale is zero.
    trail->useUnscaledTime = true;
    trail->worldSpace = true;
    trail->emissionRate = 70;
    trail->startLifetime = {0.45f, 0.6f};
    trail->startSpeed = {0, 0.15f};
    trail->startSize = {0.16f, 0.22f};
    trail->startColor = Palette::White;
    trail->startColorMax = Palette::Gold;
    trail->shapeAngle = 180;
    trail->endSizeFactor = 0.2f;
    trail->endAlphaFactor = 0;
    trail->sortingOrder = kHandOrder;
    return trail;
}

}  // namespace

// The knobs are checked before anything is created, so a failed call leaves no half-built object
// in the scene. Only their transforms are stored, as the start and the end of the hand's path.
HowTo* CreateHowTo(Connectable* from, Connectable* to, float durationOfMove) {
    if (!from || !to) {
        Log::Error("CreateHowTo: a tutorial hand needs both knobs; none was made");
        return nullptr;
    }
    Engine::ConstructionScope scope;
    auto* root = GameObject::Create("HowTo");
    auto* howTo = root->AddComponent<HowTo>();
    GameObject* hand = MakeHand(&root->transform());
    howTo->hand = hand;
    howTo->lineParticle = MakeTrail(*hand);
    howTo->connectableStart = &from->transform();
    howTo->connectableEnd = &to->transform();
    howTo->durationOfMove = durationOfMove;
    return howTo;
}

// The component sits on the root and the picture on a child canvas. Target and margins are passed
// on as given, without a check for a null target.
ArrowPointer* CreateArrowPointer(Transform* target, float topDownBorderMargin, float sideBorderMargin) {
    Engine::ConstructionScope scope;
    auto* root = GameObject::Create("ArrowPointer");
    auto* pointer = root->AddComponent<ArrowPointer>();
    pointer->target = target;
    pointer->topDownBorderMargin = topDownBorderMargin;
    pointer->sideBorderMargin = sideBorderMargin;
    // Its own canvas, so the pointer can show and hide it without stopping itself.
    auto* canvasObject = GameObject::Create("ArrowCanvas", &root->transform());
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<CanvasScaler>();
    auto* canvas = canvasObject->AddComponent<Canvas>();
    // One above the HUD's order, so the arrow is not covered by it.
    canvas->sortingOrder = Order::Hud + 1;
    pointer->canvas = canvas;
    // Anchored to the canvas's lower left corner, so its position counts from there.
    auto* arrow = MakeBox(canvasObject->transform(), "Arrow", {0, 0}, {}, {170, 120});
    // The tip points along -x: the pointer turns it by the angle from the target to the world's centre.
    Image* im = AddImage(*arrow, Palette::Orange);
    im->sprite = Sprite::Polygon(
                     {{-0.5f, 0}, {0, 0.5f}, {0, 0.2f}, {0.5f, 0.2f}, {0.5f, -0.2f}, {0, -0.2f}, {0, -0.5f}})
                     .WithOutline(Metrics::Outline, Palette::Ink);
    im->raycastTarget = false;
    arrow->gameObject().AddComponent<ButtonPulse>()->amplitude = 0.1f;
    pointer->arrow = arrow;
    return pointer;
}

HowToRopeCount* CreateHowToRopeCount() {
    Engine::ConstructionScope scope;
    auto* root = GameObject::Create("HowToRopeCount");
    auto* lesson = root->AddComponent<HowToRopeCount>();

    // The world darkens everywhere but in a circle round the counter.
    auto* back = GameObject::Create("BlackBack", &root->transform());
    auto* dark = back->AddComponent<SpriteRenderer>();
    // Large enough to reach past the edges of the view wherever the hole in it is placed.
    dark->sprite = Sprite::Box({400, 400});
    dark->color = {0.02f, 0.03f, 0.08f, 0.78f};
    dark->sortingOrder = kLessonOrder;
    dark->maskInteraction = MaskInteraction::VisibleOutsideMask;
    lesson->blackBack = back;

    auto* circle = GameObject::Create("CircleMask", &root->transform());
    circle->AddComponent<SpriteMask>()->sprite = Sprite::Circle(2.4f);
    // A gold ring: a disc of which the mask leaves only the rim.
    auto* ring = GameObject::Create("Ring", &circle->transform());
    auto* rim = ring->AddComponent<SpriteRenderer>();
    rim->sprite = Sprite::Circle(2.62f);
    rim->color = Palette::Gold;
    rim->sortingOrder = kLessonOrder + 1;
    rim->maskInteraction = MaskInteraction::VisibleOutsideMask;
    ring->AddComponent<ButtonPulse>()->amplitude = 0.04f;
    lesson->CircleMask = circle;

    auto* canvasObject = GameObject::Create("LessonCanvas", &root->transform());
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<CanvasScaler>();
    canvasObject->AddComponent<Canvas>()->sortingOrder = Order::Hud + 1;
    // Both texts get the same words and the same place, so they would lie exactly on top of each
    // other if shown together.
    auto text = [&](const std::string& name, const std::string& says) {
        Text* t = MakeText(canvasObject->transform(), name, says, TypeSize::Heading, Palette::White,
                           {0.5f, 1}, {0, -560}, {940, 360}, TextAnchor::MiddleCenter, FontStyle::Bold);
        t->raycastTarget = false;
        return &t->gameObject();
    };
    const char* says = "This is how many ropes you can draw. Make each one count!";
    lesson->textAndroid = text("TextAndroid", says);
    lesson->textIOS = text("TextIOS", says);
    // Hidden until the lesson begins; nothing shows for a frame before.
    for (const Ref<GameObject>& part :
         {lesson->blackBack, lesson->CircleMask, lesson->textAndroid, lesson->textIOS})
        part->SetActive(false);
    // The root itself stays active, since the lesson component that has to bring the parts back
    // sits on it.
    return lesson;
}

}  // namespace knot
