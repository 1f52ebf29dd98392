#include "content/SoundSynth.h"

#include <algorithm>

namespace knot::synth {

const float* SineTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kSineTableSize + 1);
        for (int i = 0; i <= kSineTableSize; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineTableSize));
        return t;
    }();
    return table.data();
}

Buffer Pluck(float hz, float seconds, float decay, std::uint32_t seed) {
    Buffer out = Silence(seconds);
    const int period = std::max(2, static_cast<int>(std::lround(kRate / hz)));
    std::vector<float> line(static_cast<std::size_t>(period));
    Noise noise(seed);
    // A softened burst: plain white noise plucks sound harsh.
    float prev = 0;
    for (float& v : line) {
        prev = 0.5f * prev + 0.5f * noise();
        v = prev;
    }
    const float keep = std::exp(-static_cast<float>(period) / (kRate * decay));
    std::size_t idx = 0;
    for (float& s : out) {
        const std::size_t next = (idx + 1) % line.size();
        const float v = line[idx];
        line[idx] = keep * 0.5f * (v + line[next]);
        s = v;
        idx = next;
    }
    return out;
}

void MixInto(Buffer& dst, const Buffer& src, float at, float gain) {
    const auto offset = static_cast<std::size_t>(std::max(0, Frames(at)));
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i)
        dst[offset + i] += src[i] * gain;
}

void Finish(Buffer& b, float peakDb, float fadeOutSeconds) {
    if (b.empty()) return;
    // DC blocker: a one-pole high-pass near 20 Hz.
    float x1 = 0, y1 = 0;
    const float r = 1.0f - kTwoPi * 20.0f / kRate;
    for (float& s : b) {
        const float y = s - x1 + r * y1;
        x1 = s;
        y1 = y;
        s = y;
    }
    const int in = std::min<int>(Frames(0.001f), static_cast<int>(b.size()));
    for (int i = 0; i < in; ++i)
        b[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
    const int out = std::min<int>(Frames(fadeOutSeconds), static_cast<int>(b.size()));
    for (int i = 0; i < out; ++i)
        b[b.size() - 1 - static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(out);
    const float peak = PeakOf(b);
    if (peak <= 0) return;
    const float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
    for (float& s : b)
        s *= gain;
}

float PeakOf(const Buffer& b) {
    float peak = 0;
    for (float s : b)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

float RmsOf(const Buffer& b) {
    if (b.empty()) return 0;
    double sum = 0;
    for (float s : b)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(b.size())));
}

}  // namespace knot::synth
