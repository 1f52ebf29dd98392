/*
 * Builds a fixed test picture from the engine's own shapes: a figure hanging from a knob by a
 * rope, above a row of spikes. Each sprite goes through AddShape, while the rope is a line
 * renderer set up by hand. Positions are absolute and nothing is parented, so moving one part
 * means moving its neighbours too.
 */
#include "content/SampleShapes.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace knot {
namespace {

// Returns the renderer, not the object, so that callers can still turn the shape through its
// transform.
SpriteRenderer* AddShape(const char* name, Sprite sprite, Color color, Vec3 position, int order = 0) {
    auto* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return r;
}

}  // namespace

void BuildSampleShapes() {
    AddShape("Backdrop", Sprite::Box({9.5f, 17}), {0.93f, 0.89f, 0.80f}, {0, 0, 5}, -10);
    AddShape("Ground", Sprite::RoundedBox({8, 1.2f}, 0.3f), {0.35f, 0.27f, 0.22f}, {0, -6.5f, 0});
    std::vector<Vec2> spikes;
    // Each turn adds a foot and a tip half a unit to the right, from x = -3 to a last tip at 3.5.
    // The point (4, 0) after the loop finishes the last spike.
    for (int i = 0; i < 7; ++i) {
        float x = -3.0f + static_cast<float>(i);
        spikes.insert(spikes.end(), {{x, 0}, {x + 0.5f, 0.9f}});
    }
    spikes.push_back({4, 0});
    AddShape("Spikes", Sprite::Polygon(spikes), {0.55f, 0.58f, 0.62f}, {-0.5f, -5.9f, 0});

    const Color outline{0.15f, 0.12f, 0.12f};
    AddShape("Knob", Sprite::Circle(0.7f).WithOutline(0.08f, outline), {0.95f, 0.75f, 0.2f}, {0, 5.5f, 0}, 2);
    auto* rope = GameObject::Create("Rope")->AddComponent<LineRenderer>();
    // Starts at the knob's centre (0, 5.5); moving the knob means changing this point as well.
    rope->SetPositions({{0, 5.5f}, {0.15f, 4.2f}, {0.1f, 2.9f}, {0, 1.8f}});
    rope->smooth = true;
    rope->startWidth = rope->endWidth = 0.12f;
    rope->startColor = rope->endColor = {0.55f, 0.36f, 0.2f};
    rope->numCapVertices = 4;
    rope->sortingOrder = 1;
    const Color skin{0.98f, 0.82f, 0.68f}, shirt{0.25f, 0.52f, 0.85f};
    AddShape("Head", Sprite::Circle(1.1f).WithOutline(0.08f, outline), skin, {0, 1.2f, 0}, 3);
    AddShape("Body", Sprite::Capsule({0.9f, 1.8f}).WithOutline(0.08f, outline), shirt, {0, -0.4f, 0}, 3);
    // Mirrors the limbs by sign: side -1 puts the arm at x = -0.62 turned by -25 degrees, side 1
    // at 0.62 and 25.
    for (float side : {-1.0f, 1.0f}) {
        auto* arm = AddShape("Arm", Sprite::Capsule({0.32f, 1.3f}).WithOutline(0.06f, outline), skin,
                             {side * 0.62f, -0.3f, 0}, 2);
        arm->transform().SetRotationZ(side * 25);
        auto* leg = AddShape("Leg", Sprite::Capsule({0.36f, 1.5f}).WithOutline(0.06f, outline),
                             {0.2f, 0.2f, 0.3f}, {side * 0.25f, -1.8f, 0}, 2);
        leg->transform().SetRotationZ(side * 8);
    }
}

}  // namespace knot
