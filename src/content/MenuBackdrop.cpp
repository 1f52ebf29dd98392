/*
 * Builds the scenery behind the menu: a gradient sky, falling rain and a spawner of small tumbling
 * objects. CreateMenuBackdrop hangs the sky and the rain under one root object and puts the
 * spawner component on that root, giving it five prefabs. Each prefab wraps a function that makes
 * a physics body through Thrown and then dresses it with sprites through Picture. The pictures are
 * children of the body, so they move and turn with it.
 */
#include "content/MenuBackdrop.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/GradientRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/BackgroundStuff.h"
#include "flow/GameManager.h"

namespace knot {
namespace {

// Higher orders draw in front, so the rain falls before the sky and the thrown things pass before
// the rain. Their details add up to 2, reaching -58; the gaps leave room for that.
constexpr int kSkyOrder = -100;
constexpr int kRainOrder = -80;
constexpr int kThrownOrder = -60;
constexpr Color kInk{0.16f, 0.12f, 0.14f};

// Position and rotation are relative to the parent, so a part keeps its place on a tumbling body.
// `at` is 2D, which leaves depth to the sorting order.
SpriteRenderer* Picture(Transform& parent, const std::string& name, Sprite sprite, Color color, int order,
                        Vec2 at = {}, float rotation = 0) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(Vec3(at));
    go->transform().SetLocalRotationZ(rotation);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return r;
}

// A light tumbling body with one round collider; the looks go on children.
VelocityGen* Thrown(const std::string& name, float radius) {
    // Created without a parent, unlike the pictures, which are hung under it.
    GameObject* go = GameObject::Create(name);
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetMass(0.5f);
    // Drag keeps the arcs on screen: thrown up from below the sides, they
    // peak in view and fall back out before they expire.
    rb->SetDrag(1.2f);
    rb->SetAngularDrag(0.4f);
    go->AddComponent<CircleCollider2D>()->SetRadius(radius);
    auto* gen = go->AddComponent<VelocityGen>();
    // VelocityGen gets its body here, so that each prefab function returns it already connected.
    gen->rigid = rb;
    return gen;
}

// The collider radius of 0.36 is half the 0.72 given to the circle sprite; change the two
// together, or the body will touch things where its picture does not. The coin follows the same
// rule with 0.38 and 0.76.
Prefab<VelocityGen> Knob() {
    // The prefab holds a function that captures nothing, not a finished object, so building one
    // depends on no state from here.
    return Prefab<VelocityGen>([] {
        VelocityGen* g = Thrown("ThrownKnob", 0.36f);
        Transform& t = g->transform();
        Picture(t, "Knob", Sprite::Circle(0.72f).WithOutline(0.08f, kInk), {0.96f, 0.76f, 0.2f},
                kThrownOrder);
        Picture(t, "Hole", Sprite::Circle(0.24f), {0.55f, 0.38f, 0.1f}, kThrownOrder + 1);
        Picture(t, "Shine", Sprite::Circle(0.16f), {1, 1, 1, 0.7f}, kThrownOrder + 1, {-0.14f, 0.15f});
        return g;
    });
}

Prefab<VelocityGen> Barrel() {
    return Prefab<VelocityGen>([] {
        // A circle can only approximate the box: 0.5 lies between half its width, 0.4, and half
        // its height, 0.525.
        VelocityGen* g = Thrown("ThrownBarrel", 0.5f);
        Transform& t = g->transform();
        Picture(t, "Body", Sprite::RoundedBox({0.8f, 1.05f}, 0.16f).WithOutline(0.07f, kInk),
                {0.84f, 0.2f, 0.15f}, kThrownOrder);
        for (float y : {-0.3f, 0.3f})
            Picture(t, "Band", Sprite::Box({0.8f, 0.09f}), {0.45f, 0.1f, 0.08f}, kThrownOrder + 1, {0, y});
        std::vector<Vec2> flame{
            {0, 0.2f}, {0.13f, -0.08f}, {0.06f, -0.16f}, {-0.06f, -0.16f}, {-0.13f, -0.08f}};
        Picture(t, "Mark", Sprite::Polygon(flame), {1, 0.85f, 0.3f}, kThrownOrder + 2);
        return g;
    });
}

Prefab<VelocityGen> Heart() {
    return Prefab<VelocityGen>([] {
        VelocityGen* g = Thrown("ThrownHeart", 0.4f);
        std::vector<Vec2> pts;
        constexpr int kSamples = 40;
        // The loop stops one step short of a full turn, so the first point is not repeated at the
        // end. At a = 0 the curve gives the notch at (0, 0.18), and at half a turn the lower tip
        // at about (0, -0.39). The added 0.05 lifts the shape so that it sits roughly centred on
        // the collider.
        for (int i = 0; i < kSamples; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSamples;
            const float s = std::sin(a);
            // The classic heart curve, scaled to about 0.85 across.
            pts.push_back({0.026f * 16 * s * s * s, 0.026f * (13 * std::cos(a) - 5 * std::cos(2 * a) -
                                                              2 * std::cos(3 * a) - std::cos(4 * a)) +
                                                        0.05f});
        }
        Transform& t = g->transform();
        Picture(t, "Heart", Sprite::Polygon(pts).WithOutline(0.07f, kInk), {0.95f, 0.28f, 0.38f},
                kThrownOrder);
        Picture(t, "Shine", Sprite::Capsule({0.1f, 0.22f}), {1, 1, 1, 0.6f}, kThrownOrder + 1, {-0.2f, 0.14f},
                35);
        return g;
    });
}

Prefab<VelocityGen> Coin() {
    return Prefab<VelocityGen>([] {
        VelocityGen* g = Thrown("ThrownCoin", 0.38f);
        Transform& t = g->transform();
        Picture(t, "Coin", Sprite::Circle(0.76f).WithOutline(0.07f, {0.6f, 0.4f, 0.05f}), {1, 0.8f, 0.2f},
                kThrownOrder);
        Picture(t, "Rim", Sprite::Circle(0.5f).WithOutline(0.05f, {0.8f, 0.58f, 0.1f}), {1, 0.87f, 0.35f},
                kThrownOrder + 1);
        Picture(t, "Mark", Sprite::Box({0.08f, 0.28f}), {0.8f, 0.58f, 0.1f}, kThrownOrder + 2);
        return g;
    });
}

Prefab<VelocityGen> Star() {
    return Prefab<VelocityGen>([] {
        VelocityGen* g = Thrown("ThrownStar", 0.4f);
        std::vector<Vec2> pts;
        // Ten points, 36 degrees apart, alternate between the outer radius 0.48 and the inner 0.2,
        // starting at the top: i = 0 gives (0, 0.48) and i = 1 about (-0.12, 0.16). The cast
        // matters, as i / 5 in integers would be 0 for the first five points.
        for (int i = 0; i < 10; ++i) {
            const float a = std::numbers::pi_v<float> * (0.5f + static_cast<float>(i) / 5);
            const float r = i % 2 == 0 ? 0.48f : 0.2f;
            pts.push_back({std::cos(a) * r, std::sin(a) * r});
        }
        Picture(g->transform(), "Star", Sprite::Polygon(pts).WithOutline(0.06f, {0.55f, 0.35f, 0.05f}),
                {1, 0.86f, 0.25f}, kThrownOrder);
        return g;
    });
}

}  // namespace

GameObject* CreateMenuBackdrop() {
    Engine::ConstructionScope scope;
    GameObject* root = GameObject::Create("MenuBackdrop");
    // The origin serves when there is no GameManager or menu camera. Otherwise x and y are copied
    // once, without following later camera moves, and z stays 0 so that the camera's own depth
    // does not shift the layers.
    Vec3 at{0, 0, 0};
    if (GameManager* gm = GameManager::Instance.get())
        if (Camera* menu = gm->MenuCamera.get())
            at = {menu->transform().position().x, menu->transform().position().y, 0};
    root->transform().SetPosition(at);
    Transform& t = root->transform();

    auto* sky = GameObject::Create("Sky", &t)->AddComponent<GradientRenderer>();
    sky->transform().SetLocalPosition({0, 0, 120});
    sky->sprite = Sprite::Box({16, 18});
    sky->color = {0.2f, 0.45f, 0.78f};
    sky->bottomColor = {0.72f, 0.86f, 0.95f};
    sky->midpoint = 0.4f;
    sky->sortingOrder = kSkyOrder;

    GameObject* rain = GameObject::Create("Rain", &t);
    // Half the sky's height is 9, so the drops start just above its upper edge instead of
    // appearing in view.
    rain->transform().SetLocalPosition({0, 9.5f, 40});
    auto* ps = rain->AddComponent<ParticleSystem>();
    ps->shapeRotation = 186;
    ps->shapeAngle = 2;
    ps->shapeWidth = 18;
    // Speed times lifetime gives a path of 16 x 1.1 = 17.6 to 20 x 1.3 = 26 units, enough for the
    // shortest-lived drop to cross nearly the whole height of the sky. Changing one calls for
    // checking the other.
    ps->startSpeed = {16, 20};
    ps->startLifetime = {1.1f, 1.3f};
    ps->startSize = {0.03f, 0.05f};
    ps->startColor = {1, 1, 1, 0.3f};
    ps->startColorMax = {1, 1, 1, 0.15f};
    ps->velocityStretch = 0.03f;
    ps->emissionRate = 70;
    ps->duration = 1.5f;
    // Starts the rain as if it had been falling for a while, so the menu does not open on an empty
    // sky with the first drops just entering.
    ps->prewarm = true;
    ps->sortingOrder = kRainOrder;

    auto* bg = root->AddComponent<BackgroundStuff>();
    bg->Prefabs = {Knob(), Barrel(), Heart(), Coin(), Star()};
    // Thrown up from below the sides so the arcs peak inside the view; the
    // top ones drop in from just above it.
    bg->rightSpawnOffset = {1, -9};
    // Mirrors the right side's offset; keep the two symmetric so that both sides throw from the
    // same height.
    bg->leftSpawnOffset = {-1, -9};
    bg->topSpawnOffset = {0, 1};
    bg->spawnDelayRange = {0.5f, 1};
    bg->minVelocity = 1.5f;
    bg->maxVelocity = 5;
    // The range is symmetric around 0, so things can spin either way.
    bg->minAngVelocity = -200;
    bg->maxAngVelocity = 200;
    bg->rain = rain;
    bg->cloudColor = {1, 1, 1, 0.55f};
    return root;
}

}  // namespace knot
