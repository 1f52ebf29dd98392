// Cost of running frames through the engine: per component hooks, sequences
// and object churn.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace knot {
namespace {

struct Ticker : Component {
    int ticks = 0;
    void Update() override { ++ticks; }
};

struct AllHooks : Component {
    int ticks = 0;
    void FixedUpdate() override { ++ticks; }
    void Update() override { ++ticks; }
    void LateUpdate() override { ++ticks; }
};

struct Idle : Component {};  // no per-frame hooks: the loop should never visit it

template <class C>
void Populate(int objects) {
    for (int i = 0; i < objects; ++i)
        GameObject::Create("obj")->AddComponent<C>();
}

// One Update per component per frame; the figure that matters is time per component.
template <class C>
void BM_FrameDispatch(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    const int objects = static_cast<int>(state.range(0));
    Populate<C>(objects);
    engine.RunFrame(1.0 / 60);
    for (auto _ : state)
        engine.RunFrame(1.0 / 60);
    // Seconds per component per frame.
    state.counters["per_component"] = benchmark::Counter(
        objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Log::SetEchoToStderr(true);
}
BENCHMARK_TEMPLATE(BM_FrameDispatch, Ticker)->Arg(2000);
BENCHMARK_TEMPLATE(BM_FrameDispatch, AllHooks)->Arg(2000);
BENCHMARK_TEMPLATE(BM_FrameDispatch, Idle)->Arg(2000);

// 2,000 sequences waiting one frame each, resumed every frame.
void BM_SequencesPerFrame(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* host = GameObject::Create("host")->AddComponent<Idle>();
        host->StartSequence([]() -> Sequence {
            for (;;)
                co_await NextFrame{};
        }());
    }
    for (auto _ : state)
        engine.RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * count);
    Log::SetEchoToStderr(true);
}
BENCHMARK(BM_SequencesPerFrame)->Arg(2000);

// Creating and destroying 100 objects a frame among 2,000 that stay.
void BM_ObjectChurn(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    Populate<Ticker>(2000);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto* go = GameObject::Create("spark");
            go->AddComponent<Ticker>();
            Destroy(go);
        }
        engine.RunFrame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * 100);
    Log::SetEchoToStderr(true);
}
BENCHMARK(BM_ObjectChurn);

}  // namespace
}  // namespace knot

BENCHMARK_MAIN();
