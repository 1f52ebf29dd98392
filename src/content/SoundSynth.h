#pragma once
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace knot::synth {

// Building blocks for the game's sounds, mono at one sample rate. Every
// generator is deterministic: the same recipe makes the same clip on every
// run and every machine, so sounds never depend on the game's random seed.

inline constexpr int kRate = 48000;
inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Buffer = std::vector<float>;

inline int Frames(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}
inline Buffer Silence(float seconds) {
    return Buffer(static_cast<std::size_t>(Frames(seconds)), 0.0f);
}

// A small xorshift generator: white noise in [-1, 1] from a fixed seed.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }
    float Unit() { return 0.5f * ((*this)() + 1.0f); }  // [0, 1]

  private:
    std::uint32_t state_;
};

// Linear attack, then an exponential decay with time constant `decay`.
inline float AttackDecay(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// AttackDecay, sample by sample, without an exp per sample.
class Envelope {
  public:
    Envelope(float attack, float decay)
        : attackStep_(1.0f / std::fmax(1.0f, attack * kRate)), fall_(std::exp(-1.0f / (decay * kRate))) {}
    float Next() {
        const float v = level_;
        if (rising_) {
            level_ += attackStep_;
            if (level_ >= 1.0f) {
                level_ = 1.0f;
                rising_ = false;
            }
        } else {
            level_ *= fall_;
        }
        return v;
    }

  private:
    float attackStep_;
    float fall_;
    float level_ = 0;
    bool rising_ = true;
};

// Exponential glide from `from` to `to` over `seconds`, then held.
inline float Glide(float t, float from, float to, float seconds) {
    if (t >= seconds) return to;
    return from * std::pow(to / from, t / seconds);
}

inline constexpr int kSineTableSize = 4096;
const float* SineTable();  // kSineTableSize + 1 entries, the last equal to the first

// sin(2π × phase) for phase in [0, 1), from a table: the music alone needs
// millions of these at start-up, and the table's error is far below hearing.
inline float SineOfPhase(float phase) {
    static const float* table = SineTable();
    const float x = phase * kSineTableSize;
    int i = static_cast<int>(x);
    i = i < 0 ? 0 : (i >= kSineTableSize ? kSineTableSize - 1 : i);
    const float frac = x - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
}

// A sine whose frequency may change every sample without clicks.
class Oscillator {
  public:
    float Sine(float hz) {
        float v = SineOfPhase(phase_);
        Advance(hz);
        return v;
    }
    // A soft, reedy wave for voices: the first few harmonics of a saw.
    float Buzz(float hz, int harmonics) {
        float v = 0;
        for (int k = 1; k <= harmonics; ++k) {
            const float p = phase_ * static_cast<float>(k);
            v += SineOfPhase(p - std::floor(p)) / static_cast<float>(k);
        }
        Advance(hz);
        return v * 0.6f;
    }

  private:
    void Advance(float hz) {
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
    }
    float phase_ = 0;
};

// A sine at one fixed frequency, made by turning a unit vector a fixed angle
// per sample: no table and no sin per sample, for the long notes of the
// music. Renormalised now and then so rounding cannot make it drift.
class Phasor {
  public:
    explicit Phasor(float hz) : cos_(std::cos(kTwoPi * hz / kRate)), sin_(std::sin(kTwoPi * hz / kRate)) {}
    float Next() {
        const float v = y_;
        const float x = x_ * cos_ - y_ * sin_;
        y_ = y_ * cos_ + x_ * sin_;
        x_ = x;
        if (++count_ == 4096) {
            count_ = 0;
            const float m = 1.0f / std::sqrt(x_ * x_ + y_ * y_);
            x_ *= m;
            y_ *= m;
        }
        return v;
    }

  private:
    float cos_, sin_;
    float x_ = 1, y_ = 0;
    int count_ = 0;
};

// State-variable filter (trapezoidal), stable under per-sample cutoff sweeps.
class Filter {
  public:
    struct Out {
        float low, band, high;
    };
    // `q` above 0.5; higher rings longer.
    Out Process(float x, float cutoffHz, float q) {
        const float g = std::tan(std::numbers::pi_v<float> * std::fmin(cutoffHz, 0.45f * kRate) / kRate);
        const float k = 1.0f / q;
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;
        const float v3 = x - ic2_;
        const float v1 = a1 * ic1_ + a2 * v3;
        const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, x - k * v1 - v2};
    }
    float Low(float x, float hz, float q = 0.707f) { return Process(x, hz, q).low; }
    // Unity gain at the centre, whatever the q.
    float Band(float x, float hz, float q) { return Process(x, hz, q).band / q; }
    float High(float x, float hz, float q = 0.707f) { return Process(x, hz, q).high; }

  private:
    float ic1_ = 0, ic2_ = 0;
};

// A plucked string (Karplus-Strong): bright at first, mellowing as it rings;
// it falls to 1/e in about `decay` seconds.
Buffer Pluck(float hz, float seconds, float decay, std::uint32_t seed);

// Adds `src` × `gain` into `dst` starting `at` seconds in; `dst` grows to fit.
void MixInto(Buffer& dst, const Buffer& src, float at, float gain = 1.0f);

// Ready to play: no DC, a short fade at both ends so it never clicks, and
// its peak at `peakDb` below full scale.
void Finish(Buffer& b, float peakDb, float fadeOutSeconds = 0.01f);

float PeakOf(const Buffer& b);
float RmsOf(const Buffer& b);

// The loudest 400 ms of the clip as the game plays it (the same signal on
// both channels), in LUFS: K-weighted mean square over windows 100 ms apart,
// the clip followed by silence, as a loudness meter hears a short sound.
float LoudestMomentary(const Buffer& b);
// Scales the clip so that its loudest 400 ms is at `lufs`, but its peak no
// higher than `maxPeakDb`; returns the loudness it ends at.
float LevelTo(Buffer& b, float lufs, float maxPeakDb = -3.1f);

}  // namespace knot::synth
