// Cost of the audio: mixing a device block with many voices (this runs on
// the audio thread and must stay far below the block's own length) and
// synthesising the game's sounds at start-up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "content/Sounds.h"
#include "engine/audio/AudioRenderer.h"

namespace knot {
namespace {

// One 1024-frame block (21 ms of sound at 48 kHz) with N resampled voices.
void BM_MixBlock(benchmark::State& state) {
    std::vector<float> samples(48000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(0.05f * static_cast<float>(i));
    AudioClipPtr clip = AudioClip::Create("tone", 1, 48000, std::move(samples));
    AudioRenderer renderer(48000);
    const int voices = static_cast<int>(state.range(0));
    for (int v = 0; v < voices; ++v)
        renderer.Start(static_cast<std::uint64_t>(v + 1), clip, 0, 0.1f, 0.3 + 0.05 * v, true);
    std::vector<float> out(1024 * AudioRenderer::kChannels);
    for (auto _ : state) {
        renderer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames: 48 k per second is real time, so items/s over
    // 48 k is how many times faster than real time the mix runs.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(8)->Arg(32);

// GetGameSounds caches, so this measures one synthesis per run.
void BM_SynthesiseGameSounds(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GetGameSounds().menuMusic.get());
}
BENCHMARK(BM_SynthesiseGameSounds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace knot

BENCHMARK_MAIN();
