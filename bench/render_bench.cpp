#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace knot;

// A busy level: outlined bodies and ropes of many points across a 540 x 960 view.
struct Scene {
    Scene(int shapes, int ropes) : engine(EngineOptions{}) {
        Log::SetEchoToStderr(false);
        render = &engine.AddSystem(std::make_unique<RenderSystem>());
        auto* cam = GameObject::Create("Camera");
        cam->tag = kTagMainCamera;
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 8;
        auto* back = GameObject::Create("Backdrop")->AddComponent<SpriteRenderer>();
        back->sprite = Sprite::Box({10, 17});
        for (int i = 0; i < shapes; ++i) {
            auto* r = GameObject::Create("shape")->AddComponent<SpriteRenderer>();
            r->transform().SetPosition({-4 + 8.0f * (i % 17) / 16, -7 + 14.0f * (i / 17 % 23) / 22});
            r->transform().SetRotationZ(static_cast<float>(i * 37));
            r->sprite = (i % 2 ? Sprite::Circle(0.8f) : Sprite::Capsule({0.4f, 1.2f}))
                            .WithOutline(0.06f, Color::Black());
            r->color = {0.3f + 0.001f * i, 0.5f, 0.8f};
        }
        for (int i = 0; i < ropes; ++i) {
            auto* line = GameObject::Create("rope")->AddComponent<LineRenderer>();
            std::vector<Vec3> points;
            for (int k = 0; k < 40; ++k)
                points.push_back({-4 + 0.2f * k, 6 - i * 1.5f - 0.5f * std::sin(k * 0.3f)});
            line->SetPositions(points);
            line->smooth = true;
            line->startWidth = line->endWidth = 0.12f;
            line->numCapVertices = 4;
        }
        engine.RunFrame(1.0 / 60);
    }
    Engine engine;
    RenderSystem* render;
};

void BM_BuildFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), 8);
    DrawList list;
    for (auto _ : state) {
        scene.render->BuildFrame(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["triangles"] = list.triangleCount();
}
BENCHMARK(BM_BuildFrame)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_SoftwareRaster(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), 8);
    DrawList list;
    scene.render->BuildFrame(list);
    SoftwareRenderer raster;
    for (auto _ : state) {
        Bitmap img = raster.Render(list);
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_SoftwareRaster)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
