/*
 * Builds and levels mono clips held as plain float buffers. Pluck makes a new buffer, MixInto
 * layers one buffer onto another, and Finish and LevelTo rescale a buffer in place. Both of those
 * measure first, through PeakOf or LoudestMomentary, and then apply a single gain to the whole
 * clip. The sine table is the only state kept between calls.
 */
#include "content/SoundSynth.h"

#include <algorithm>

namespace knot::synth {

const float* SineTable() {
    static const std::vector<float> table = [] {
        // One entry more than the table size, so that interpolating from the last index can still
        // read its right-hand neighbour.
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
    // The delay line holds one whole period, so the pitch is rounded: 392 Hz gives 122 samples,
    // about 393.4 Hz. The minimum of 2 keeps the averaging below between two different samples.
    const int period = std::max(2, static_cast<int>(std::lround(kRate / hz)));
    std::vector<float> line(static_cast<std::size_t>(period));
    Noise noise(seed);
    // A softened burst: plain white noise plucks sound harsh.
    float prev = 0;
    for (float& v : line) {
        prev = 0.5f * prev + 0.5f * noise();
        v = prev;
    }
    // Each slot is rewritten once per period, so the loss over one period is applied per pass;
    // after `decay` seconds the passes multiply to 1/e.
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
    // A negative start is clamped to the beginning of `dst`.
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
    // Short clips cap the fade at their own length. The first sample is multiplied by zero, and
    // the fade-out below does the same to the last.
    const int in = std::min<int>(Frames(0.001f), static_cast<int>(b.size()));
    for (int i = 0; i < in; ++i)
        b[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
    const int out = std::min<int>(Frames(fadeOutSeconds), static_cast<int>(b.size()));
    for (int i = 0; i < out; ++i)
        b[b.size() - 1 - static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(out);
    // Measured after the filter and the fades, since both can change the peak. A silent clip
    // returns here, before the division.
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

float LoudestMomentary(const Buffer& b) {
    // The K-weighting of loudness meters at 48 kHz: a high shelf for the
    // head, then a high-pass below about 60 Hz.
    struct Biquad {
        double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double operator()(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    const std::size_t block = static_cast<std::size_t>(Frames(0.1f));
    // Four blocks of added silence give even an empty clip a full window; 9600 samples make 6
    // blocks and so 3 windows.
    const std::size_t total = b.size() + 4 * block;
    std::vector<double> energy((total + block - 1) / block, 0.0);
    for (std::size_t i = 0; i < total; ++i) {
        const double x = highPass(shelf(i < b.size() ? b[i] : 0.0f));
        energy[i / block] += x * x;
    }
    double loudest = 0;
    for (std::size_t i = 0; i + 4 <= energy.size(); ++i)
        loudest = std::max(loudest, (energy[i] + energy[i + 1] + energy[i + 2] + energy[i + 3]) /
                                        static_cast<double>(4 * block));
    // Two channels carry it: twice the power of one.
    return loudest > 0 ? static_cast<float>(-0.691 + 10.0 * std::log10(2.0 * loudest)) : -100.0f;
}

float LevelTo(Buffer& b, float lufs, float maxPeakDb) {
    const float now = LoudestMomentary(b);
    const float peak = PeakOf(b);
    if (peak <= 0) return now;
    // The smaller gain wins. At -20 LUFS with a peak of 0.5, a target of -14 asks for 6 dB, but a
    // -3.1 dB ceiling allows about 2.9, so the result is about -17.1.
    const float gainDb = std::min(lufs - now, maxPeakDb - 20.0f * std::log10(peak));
    const float gain = std::pow(10.0f, gainDb / 20.0f);
    for (float& s : b)
        s *= gain;
    return now + gainDb;
}

}  // namespace knot::synth
