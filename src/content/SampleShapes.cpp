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

SpriteRenderer* AddShape(const char* name, Sprite sprite, Color color, Vec3 position, int order = 0) {
    auto* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return r;
}

// Until rope drawing exists: press and drag to stretch a line from the press
// point; letting go throws a puff of particles. Shows that input reaches the game.
class PointerSample : public Component {
  public:
    LineRenderer* line = nullptr;
    ParticleSystem* puff = nullptr;

    void Update() override {
        Camera* cam = Camera::main();
        if (!cam) return;
        Vec3 at = cam->ScreenToWorldPoint(Input::mousePosition());
        at.z = 0;
        if (Input::GetMouseButtonDown(0)) {
            line->SetPositions({at, at});
            line->SetEnabled(true);
        }
        if (Input::GetMouseButton(0) && line->positionCount() == 2) line->SetPosition(1, at);
        if (Input::GetMouseButtonUp(0)) {
            line->SetEnabled(false);
            puff->transform().SetPosition(at);
            puff->Emit(40);
        }
    }
};

}  // namespace

void BuildSampleShapes() {
    AddShape("Backdrop", Sprite::Box({9.5f, 17}), {0.93f, 0.89f, 0.80f}, {0, 0, 5}, -10);
    AddShape("Ground", Sprite::RoundedBox({8, 1.2f}, 0.3f), {0.35f, 0.27f, 0.22f}, {0, -6.5f, 0});
    std::vector<Vec2> spikes;
    for (int i = 0; i < 7; ++i) {
        float x = -3.0f + static_cast<float>(i);
        spikes.insert(spikes.end(), {{x, 0}, {x + 0.5f, 0.9f}});
    }
    spikes.push_back({4, 0});
    AddShape("Spikes", Sprite::Polygon(spikes), {0.55f, 0.58f, 0.62f}, {-0.5f, -5.9f, 0});

    const Color outline{0.15f, 0.12f, 0.12f};
    AddShape("Knob", Sprite::Circle(0.7f).WithOutline(0.08f, outline), {0.95f, 0.75f, 0.2f}, {0, 5.5f, 0}, 2);
    auto* rope = GameObject::Create("Rope")->AddComponent<LineRenderer>();
    rope->SetPositions({{0, 5.5f}, {0.15f, 4.2f}, {0.1f, 2.9f}, {0, 1.8f}});
    rope->smooth = true;
    rope->startWidth = rope->endWidth = 0.12f;
    rope->startColor = rope->endColor = {0.55f, 0.36f, 0.2f};
    rope->numCapVertices = 4;
    rope->sortingOrder = 1;
    const Color skin{0.98f, 0.82f, 0.68f}, shirt{0.25f, 0.52f, 0.85f};
    AddShape("Head", Sprite::Circle(1.1f).WithOutline(0.08f, outline), skin, {0, 1.2f, 0}, 3);
    AddShape("Body", Sprite::Capsule({0.9f, 1.8f}).WithOutline(0.08f, outline), shirt, {0, -0.4f, 0}, 3);
    for (float side : {-1.0f, 1.0f}) {
        auto* arm = AddShape("Arm", Sprite::Capsule({0.32f, 1.3f}).WithOutline(0.06f, outline), skin,
                             {side * 0.62f, -0.3f, 0}, 2);
        arm->transform().SetRotationZ(side * 25);
        auto* leg = AddShape("Leg", Sprite::Capsule({0.36f, 1.5f}).WithOutline(0.06f, outline),
                             {0.2f, 0.2f, 0.3f}, {side * 0.25f, -1.8f, 0}, 2);
        leg->transform().SetRotationZ(side * 8);
    }

    auto* pointer = GameObject::Create("PointerSample");
    auto* sample = pointer->AddComponent<PointerSample>();
    sample->line = GameObject::Create("DragLine", &pointer->transform())->AddComponent<LineRenderer>();
    sample->line->startWidth = 0.18f;
    sample->line->endWidth = 0.06f;
    sample->line->startColor = {0.85f, 0.25f, 0.2f};
    sample->line->endColor = {0.85f, 0.25f, 0.2f, 0.4f};
    sample->line->numCapVertices = 4;
    sample->line->sortingOrder = 20;
    sample->line->SetEnabled(false);
    sample->puff = GameObject::Create("Puff", &pointer->transform())->AddComponent<ParticleSystem>();
    sample->puff->playOnAwake = false;
    sample->puff->emissionRate = 0;
    sample->puff->shapeAngle = 180;
    sample->puff->startSpeed = {1.5f, 4};
    sample->puff->startLifetime = {0.4f, 0.9f};
    sample->puff->startSize = {0.12f, 0.3f};
    sample->puff->startColor = {0.95f, 0.75f, 0.2f};
    sample->puff->startColorMax = {0.9f, 0.35f, 0.2f};
    sample->puff->gravityModifier = 0.6f;
    sample->puff->endSizeFactor = 0.3f;
    sample->puff->endAlphaFactor = 0;
    sample->puff->sortingOrder = 21;
}

}  // namespace knot
