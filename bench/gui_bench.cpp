// Cost of the interface per frame: laying out and drawing a level list of
// 103 buttons with their numbers, and the pointer-over test that rope
// drawing asks every press.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/EventSystem.h"
#include "engine/gui/Image.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/RectMask2D.h"
#include "engine/gui/RectTransform.h"
#include "engine/gui/ScrollRect.h"
#include "engine/gui/Text.h"
#include "engine/render/RenderSystem.h"

namespace knot {
namespace {

// The new object is a child of `parent`. `GameObject::Create` is passed no engine, and both
// benchmarks construct theirs before any box is made; keep that order.
RectTransform* Box(Transform& parent, const char* name, Vec2 size) {
    auto* r = GameObject::Create(name, &parent)->AddComponent<RectTransform>();
    r->sizeDelta = size;
    return r;
}

// The level list's shape: a scroll view over a grid of rounded buttons with a label each.
void BuildLevelList() {
    auto* go = GameObject::Create("levels");
    go->AddComponent<CanvasScaler>();
    auto* canvas = go->AddComponent<Canvas>();
    RectTransform* view = Box(canvas->transform(), "viewport", {1000, 1500});
    view->gameObject().AddComponent<RectMask2D>();
    view->gameObject().AddComponent<Image>()->color = {0.1f, 0.1f, 0.2f, 1};
    RectTransform* content = Box(view->transform(), "content", {1000, 0});
    // Anchors and pivot all sit at y = 1, so the content hangs from the top edge and its height, 0
    // here, can grow downwards.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    auto* grid = content->gameObject().AddComponent<GridLayoutGroup>();
    // Four columns and three gaps take 4 * 200 + 3 * 40 = 920 of the 1000 units of width. 103
    // buttons make 26 rows, the last holding 3, so the grid needs 26 * 200 + 25 * 40 = 6200 units
    // of height against a viewport of 1500.
    grid->cellSize = {200, 200};
    grid->spacing = {40, 40};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    content->gameObject().AddComponent<ContentSizeFitter>();
    for (int i = 1; i <= 103; ++i) {
        RectTransform* b = Box(content->transform(), "level", {200, 200});
        auto* face = b->gameObject().AddComponent<Image>();
        face->sprite = Sprite::RoundedBox({1, 1}, 40).WithOutline(6, Color::White());
        face->color = {1, 0.6f, 0.2f, 1};
        RectTransform* l = Box(b->transform(), "label", {0, 0});
        l->anchorMin = {0, 0};
        l->anchorMax = {1, 1};
        auto* t = l->gameObject().AddComponent<Text>();
        // The labels 1 to 103 come to 9 + 180 + 12 = 201 digits.
        t->text = std::to_string(i);
        t->fontSize = 80;
        t->alignment = TextAnchor::MiddleCenter;
    }
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->content = content;
}

// Only BuildFrame is timed. The single RunFrame comes first so that the components have been
// through a frame, and the same list is refilled on each pass.
void BM_LevelListFrame(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>());
    BuildLevelList();
    engine.RunFrame(1.0 / 60);
    DrawList list;
    for (auto _ : state) {
        render.BuildFrame(list);
        benchmark::DoNotOptimize(list.indices.data());
    }
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
}
BENCHMARK(BM_LevelListFrame)->Unit(benchmark::kMicrosecond);

// Times the query alone, at one fixed point. No RenderSystem is added, but a frame still has to
// run first so that the query meets an interface that has been through the engine's loop.
void BM_PointerOverInterface(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    BuildLevelList();
    engine.RunFrame(1.0 / 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(EventSystem::IsPointerOverGameObject({270, 480}));
}
BENCHMARK(BM_PointerOverInterface)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace knot

BENCHMARK_MAIN();
