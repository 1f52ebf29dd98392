/*
 * Times the two halves of drawing separately: turning a scene into a DrawList, and rasterising
 * that list into a Bitmap on the CPU. Scene makes a synthetic crowd of shapes and ropes, while
 * LevelScene plays a real level up to a fixed moment. Each owns an Engine and keeps a pointer to
 * the RenderSystem inside it, so the scene must outlive every BuildFrame call. The raster
 * benchmarks build their lists before the timed loop; the list benchmarks call BuildFrame inside
 * it.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"

#include "content/Game.h"
#include "engine/gui/Font.h"
#include "engine/platform/Screen.h"

namespace {

using namespace knot;

// A busy level: outlined bodies and ropes of many points across a 540 x 960 view.
struct Scene {
    Scene(int shapes, int ropes) : engine(EngineOptions{}) {
        Log::SetEchoToStderr(false);
        // Borrowed from the engine, which takes ownership of the system.
        render = &engine.AddSystem(std::make_unique<RenderSystem>());
        auto* cam = GameObject::Create("Camera");
        cam->tag = kTagMainCamera;
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 8;
        auto* back = GameObject::Create("Backdrop")->AddComponent<SpriteRenderer>();
        back->sprite = Sprite::Box({10, 17});
        for (int i = 0; i < shapes; ++i) {
            auto* r = GameObject::Create("shape")->AddComponent<SpriteRenderer>();
            // Fills a grid of 17 columns, 0.5 apart from x = -4 to 4, and 23 rows from y = -7 to
            // 7. That is 391 places, so with 400 shapes the last 9 land on the first 9 again.
            r->transform().SetPosition({-4 + 8.0f * (i % 17) / 16, -7 + 14.0f * (i / 17 % 23) / 22});
            r->transform().SetRotationZ(static_cast<float>(i * 37));
            // Odd shapes are circles and even ones capsules, all outlined.
            r->sprite = (i % 2 ? Sprite::Circle(0.8f) : Sprite::Capsule({0.4f, 1.2f}))
                            .WithOutline(0.06f, Color::Black());
            // Red rises with the index, reaching about 0.7 at shape 399, so no two shapes share a
            // colour.
            r->color = {0.3f + 0.001f * i, 0.5f, 0.8f};
        }
        for (int i = 0; i < ropes; ++i) {
            auto* line = GameObject::Create("rope")->AddComponent<LineRenderer>();
            // Forty points from x = -4 to 3.8 along a sine of height 0.5. Ropes lie 1.5 apart, so
            // they never cross.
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

// The argument is the number of shapes; the ropes stay at 8. No engine frame runs inside the loop,
// so the same scene is built each time.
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
    // Built once, outside the timing, so the loop measures the raster alone.
    scene.render->BuildFrame(list);
    for (auto _ : state) {
        SoftwareRenderer raster;  // a fresh one: nothing kept from a frame before
        Bitmap img = raster.Render(list);
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_SoftwareRaster)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

// A real level at 540 x 960 in its drawing phase, as a player sees it: sky,
// clouds, smoke, fire, characters, particles and the interface.
struct LevelScene {
    // Loads one level and plays it for 420 frames, 7 s of game time, before anything is measured.
    // The fixed seed and frame time keep the starting picture alike between runs.
    explicit LevelScene(const char* tag)
        : engine(EngineOptions{.headless = true, .seed = 1, .logToFile = false}) {
        Log::SetEchoToStderr(false);
        Screen::Set(540, 960);
        Font::LoadDefault();
        render = &engine.AddSystem(std::make_unique<RenderSystem>());
        GameOptions options;
        options.level = tag;
        options.tap = true;
        options.autoplay = AutoplayMode::Tips;
        RegisterGameScenes(engine, options);
        engine.sceneManager().LoadScene("MainScene");
        // Turned off before the long run-up, since the benchmarks ask for their frames themselves
        // through BuildFrame.
        render->drawEveryFrame = false;
        for (int i = 0; i < 420; ++i)
            engine.RunFrame(1.0 / 60);
    }
    Engine engine;
    RenderSystem* render;
};

// Benchmark arguments are indices into this list, not level numbers: the raster runs use 0 to 2
// (levels 2, 10 and 17), the draw list run all five. Keep the ranges in step with it.
const char* const kLevels[] = {"2", "10", "17", "12", "19"};

// Two frames in a row of the level, drawn in turn: each draws what the other
// does not, as consecutive frames of a play do.
void BM_LevelRaster(benchmark::State& state) {
    LevelScene scene(kLevels[state.range(0)]);
    DrawList lists[2];
    scene.render->BuildFrame(lists[0]);
    scene.engine.RunFrame(1.0 / 60);
    scene.render->BuildFrame(lists[1]);
    // Kept across iterations, unlike in the cold benchmark, so that each picture can start from
    // the one before it.
    SoftwareRenderer raster;
    int turn = 0;
    for (auto _ : state) {
        Bitmap img = raster.Render(lists[turn]);
        // Flips between 0 and 1, so the same list is never drawn twice running.
        turn ^= 1;
        benchmark::DoNotOptimize(img.data());
    }
    state.counters["triangles"] = lists[0].triangleCount();
    state.SetLabel(std::string("level ") + kLevels[state.range(0)]);
}
BENCHMARK(BM_LevelRaster)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The first frame, or any after the whole view changed: nothing to start from.
void BM_LevelRasterCold(benchmark::State& state) {
    LevelScene scene(kLevels[state.range(0)]);
    DrawList list;
    scene.render->BuildFrame(list);
    for (auto _ : state) {
        // Made inside the loop on purpose: its construction is timed too, and nothing carries over
        // between passes.
        SoftwareRenderer raster;
        Bitmap img = raster.Render(list);
        benchmark::DoNotOptimize(img.data());
    }
    state.counters["triangles"] = list.triangleCount();
    state.SetLabel(std::string("level ") + kLevels[state.range(0)]);
}
BENCHMARK(BM_LevelRasterCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The level stands still while its list is rebuilt, so every pass does the work of the same moment
// of play.
void BM_LevelDrawList(benchmark::State& state) {
    LevelScene scene(kLevels[state.range(0)]);
    DrawList list;
    for (auto _ : state) {
        scene.render->BuildFrame(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["triangles"] = list.triangleCount();
    state.SetLabel(std::string("level ") + kLevels[state.range(0)]);
}
BENCHMARK(BM_LevelDrawList)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
