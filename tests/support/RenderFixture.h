#pragma once
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace knot::test {

// A headless engine with the render system and a main camera of
// orthographic size 5 at the origin: 96 pixels per world unit on the default
// 540 x 960 screen.
class RenderTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        render = &engine->AddSystem(std::make_unique<RenderSystem>());
        auto* go = GameObject::Create("Camera");
        go->tag = kTagMainCamera;
        go->transform().SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->backgroundColor = Color::White();
    }

    SpriteRenderer* Shape(Sprite sprite, Color color, Vec3 position, int order = 0) {
        auto* r = GameObject::Create("shape")->AddComponent<SpriteRenderer>();
        r->transform().SetPosition(position);
        r->sprite = std::move(sprite);
        r->color = color;
        r->sortingOrder = order;
        return r;
    }

    // Runs a frame and rasterises it.
    Bitmap Shot() {
        Frames(1);
        return render->Capture();
    }
    Color32 At(const Bitmap& image, Vec2 world) const {
        return image.AtScreen(camera->WorldToScreenPoint(Vec3{world.x, world.y, 0}).xy());
    }

    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
};

inline constexpr Color32 kWhite32{255, 255, 255, 255};

}  // namespace knot::test
