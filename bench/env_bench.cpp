#include <benchmark/benchmark.h>

#include "content/Environment.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "flow/EnvC.h"

namespace {

using namespace knot;

// One whole frame of a level's backdrop alone (particles advanced, the frame
// built and drawn): what each weather costs before any level content
// (0 sunny, 1 rainy, 2 snowy, 3 hell).
void BM_EnvironmentFrame(benchmark::State& state) {
    Engine engine(EngineOptions{});
    Log::SetEchoToStderr(false);
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>());
    auto* cam = GameObject::Create("Camera");
    cam->tag = kTagMainCamera;
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 8;
    EnvSettings settings;
    settings.weather = static_cast<WeatherTypes>(state.range(0));
    settings.customHellFireState = HellFireState::HellFire_Spkies;
    settings.useCustomSpikesHellFire = state.range(0) == 3;
    CreateEnvironment(settings);
    engine.RunFrames(3, 1.0 / 60);
    for (auto _ : state)
        engine.RunFrame(1.0 / 60);
    DrawList list;
    render.BuildFrame(list);
    state.counters["triangles"] = list.triangleCount();
}
BENCHMARK(BM_EnvironmentFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
