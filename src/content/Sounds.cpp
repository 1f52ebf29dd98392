#include "content/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

#include "audio/MenuMusic.h"
#include "audio/SoundManager.h"
#include "audio/SoundObjPool.h"
#include "content/SoundSynth.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"

namespace knot {
namespace {

using namespace synth;

// The menu loop's loudest 400 ms at full volume; its integrated loudness is
// about 2.5 LU lower.
constexpr float kMusicLoudest = -13.0f;
constexpr float kTimeScaledPitchFloor = 0.25f;

float Seconds(std::size_t i) {
    return static_cast<float>(i) / kRate;
}
float Midi(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

// A struck bar: a warm fundamental and a quick bright overtone.
Buffer Marimba(float hz, float seconds, float decay) {
    Buffer b = Silence(seconds);
    Phasor a(hz), c(hz * 3.93f);
    Envelope ea(0.002f, decay), ec(0.001f, 0.05f);
    for (float& s : b)
        s = a.Next() * ea.Next() + 0.25f * c.Next() * ec.Next();
    return b;
}

// A small bell: partials at the ratios of a glockenspiel bar.
Buffer Bell(float hz, float seconds, float decay) {
    Buffer b = Silence(seconds);
    Phasor a(hz), c(hz * 2.76f), d(hz * 5.4f);
    Envelope ea(0.002f, decay), ec(0.001f, decay * 0.4f), ed(0.001f, decay * 0.15f);
    for (float& s : b)
        s = a.Next() * ea.Next() + 0.3f * c.Next() * ec.Next() + 0.12f * d.Next() * ed.Next();
    return b;
}

// A short tuned click, the body of every button sound.
Buffer Tick(float hz, float decay, float seconds) {
    Buffer b = Silence(seconds);
    Oscillator a, c;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        b[i] = a.Sine(hz) * AttackDecay(t, 0.0008f, decay) +
               0.35f * c.Sine(hz * 2.32f) * AttackDecay(t, 0.0005f, decay * 0.5f);
    }
    return b;
}

// Stick-slip pulses through the wooden resonances of a rope pulled taut.
Buffer RopeCreak() {
    Buffer b = Silence(0.32f);
    Noise n(11);
    Filter f1, f2, lp;
    float next = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        float impulse = 0;
        if (t >= next) {
            impulse = 0.6f + 0.4f * n.Unit();
            next += 1.0f / ((30.0f + 160.0f * t) * (0.8f + 0.4f * n.Unit()));
        }
        const float x = impulse + 0.01f * n();
        const float y =
            f1.Band(x, 600.0f + 120.0f * std::sin(kTwoPi * 3.0f * t), 10) + 0.5f * f2.Band(x, 1300.0f, 8);
        b[i] = 40.0f * lp.Low(y, 2500) * AttackDecay(t, 0.06f, 0.11f);
    }
    MixInto(b, Pluck(196.0f, 0.3f, 0.06f, 12), 0, 0.08f);
    Finish(b, -11, 0.05f);
    return b;
}

Buffer RopeConnect() {
    Buffer b = Pluck(392.0f, 0.5f, 0.16f, 21);
    MixInto(b, Pluck(587.3f, 0.45f, 0.1f, 22), 0.0f, 0.35f);
    Oscillator thunk;
    Filter soft;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        // Rounded off: a bare plucked string is too bright for a sound heard this often.
        b[i] = soft.Low(b[i], 3000) +
               0.5f * thunk.Sine(Glide(t, 170, 95, 0.08f)) * AttackDecay(t, 0.002f, 0.05f);
    }
    Finish(b, -4, 0.06f);
    return b;
}

Buffer RopeCanceled() {
    Buffer b = Silence(0.25f);
    Oscillator a;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float hz = Glide(t, 560, 280, 0.16f);
        b[i] = a.Sine(hz) * AttackDecay(t, 0.005f, 0.07f);
    }
    Finish(b, -10, 0.03f);
    return b;
}

// Two blades closing: bright little bursts, the second one softer.
Buffer Snip() {
    Buffer b = Silence(0.2f);
    Noise n(41);
    Filter f1, f2, f3;
    Oscillator low;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        // Long enough bursts to be heard as a cut, not a tick: a bare 4 ms burst
        // has all of its level in its peak.
        const float exc =
            n() * (AttackDecay(t, 0.0008f, 0.012f) + 0.7f * AttackDecay(t - 0.055f, 0.0008f, 0.009f));
        const float blades = f1.Band(exc, 4200, 6) + 0.5f * f2.Band(exc, 6300, 8) + 0.3f * f3.High(exc, 3000);
        // The rope's tension let go: a low slap under the blades.
        b[i] = 3.0f * blades + 0.2f * low.Sine(Glide(t, 160, 80, 0.06f)) * AttackDecay(t, 0.002f, 0.04f);
    }
    Finish(b, -5, 0.03f);
    return b;
}

// Wet: a resonant low-pass falling fast over noise, with a wobble, on a soft thump.
Buffer Squelch() {
    Buffer b = Silence(0.42f);
    Noise n(51);
    Filter f, g;
    Oscillator thump;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float cutoff = Glide(t, 2200, 220, 0.3f) * (1.0f + 0.35f * std::sin(kTwoPi * 28.0f * t));
        const float wet = f.Process(n(), cutoff, 5).low * AttackDecay(t, 0.004f, 0.11f);
        const float squish =
            g.Process(n(), Glide(t, 900, 300, 0.2f), 6).low * 0.6f * AttackDecay(t - 0.09f, 0.004f, 0.06f);
        b[i] = 0.8f * (wet + squish) +
               0.9f * thump.Sine(Glide(t, 130, 50, 0.15f)) * AttackDecay(t, 0.002f, 0.07f);
    }
    Finish(b, -4, 0.05f);
    return b;
}

// A point going into wood: a click and the short ring of the board.
Buffer Stab() {
    Buffer b = Silence(0.3f);
    Noise n(61);
    Filter f1, f2, f3, f4;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float exc = n() * AttackDecay(t, 0.0003f, 0.003f);
        b[i] = 40.0f * f1.Band(exc, 420, 45) + 25.0f * f2.Band(exc, 980, 40) +
               20.0f * f3.Band(exc, 2300, 120) + 0.6f * f4.High(exc, 2000);
    }
    Finish(b, -5, 0.04f);
    return b;
}

// "Shing": inharmonic metal partials and a bright swipe.
Buffer Shing() {
    Buffer b = Silence(0.6f);
    Noise n(71);
    Filter f;
    std::array<Oscillator, 4> osc;
    constexpr std::array<float, 4> hz{1850, 2960, 4310, 5870};
    constexpr std::array<float, 4> amp{1, 0.6f, 0.45f, 0.3f};
    constexpr std::array<float, 4> decay{0.35f, 0.25f, 0.18f, 0.12f};
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float shimmer = 1.0f + 0.002f * std::sin(kTwoPi * 6.0f * t);
        float v = 0;
        for (std::size_t k = 0; k < osc.size(); ++k)
            v += amp[k] * osc[k].Sine(hz[k] * shimmer) * AttackDecay(t, 0.004f, decay[k]);
        b[i] = v + 0.3f * f.High(n(), 5000) * AttackDecay(t, 0.02f, 0.05f);
    }
    Finish(b, -8, 0.08f);
    return b;
}

Buffer Pop() {
    Buffer b = Silence(0.2f);
    Noise n(81);
    Filter f;
    Oscillator pop;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float crackle = n.Unit() > 0.7f ? 1.0f : 0.3f;
        b[i] = pop.Sine(Glide(t, 520, 160, 0.04f)) * AttackDecay(t, 0.001f, 0.025f) +
               0.5f * f.Band(n() * crackle, 1400, 1.5f) * AttackDecay(t, 0.003f, 0.05f);
    }
    Finish(b, -6, 0.03f);
    return b;
}

// A body landing and a short cartoon "oof": a buzzy voice through two vowel formants.
Buffer Oof(float f0From, float f0To, float f1, float f2, float f3, std::uint32_t seed) {
    Buffer b = Silence(0.36f);
    Noise n(seed);
    Filter knock, fa, fb, fc;
    Oscillator thud, voice;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float src =
            voice.Buzz(Glide(t, f0From, f0To, 0.22f) * (1.0f + 0.01f * std::sin(kTwoPi * 7.0f * t)), 12);
        const float vowel = fa.Band(src, f1, 4) + 0.6f * fb.Band(src, f2, 6) + 0.25f * fc.Band(src, f3, 8);
        b[i] = 0.9f * thud.Sine(Glide(t, 95, 45, 0.12f)) * AttackDecay(t, 0.002f, 0.06f) +
               0.4f * knock.Low(n(), 900) * AttackDecay(t, 0.0005f, 0.01f) +
               1.6f * vowel * AttackDecay(t - 0.02f, 0.02f, 0.09f);
    }
    Finish(b, -5, 0.05f);
    return b;
}

// A long falling scream: the voice leaps up, wavers and sags as the breath
// runs out, through an open "aah" and a hiss of breath.
Buffer Scream(float f0Peak, float f0End, float f1, float f2, float f3, std::uint32_t seed) {
    constexpr float kLength = 1.35f;
    Buffer b = Silence(kLength);
    Noise n(seed);
    Filter fa, fb, fc, breath;
    Oscillator voice;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float rise = Glide(t, f0Peak * 0.7f, f0Peak, 0.12f);
        const float pitch = t < 0.12f ? rise : Glide(t - 0.12f, f0Peak, f0End, kLength - 0.12f);
        // The waver of a voice under strain: a fast vibrato that widens.
        const float waver = 1.0f + (0.012f + 0.02f * t) * std::sin(kTwoPi * 6.5f * t);
        const float src = voice.Buzz(pitch * waver, 14) + 0.25f * n();
        const float vowel = fa.Band(src, f1, 5) + 0.7f * fb.Band(src, f2, 7) + 0.3f * fc.Band(src, f3, 9);
        const float level = std::min(1.0f, t / 0.06f) * std::min(1.0f, (kLength - t) / 0.45f);
        b[i] = level * (1.5f * vowel + 0.12f * breath.Band(n(), 3200, 1.5f));
    }
    Finish(b, -9, 0.08f);
    return b;
}

Buffer Thud() {
    Buffer b = Silence(0.22f);
    Noise n(91);
    Filter f1, f2;
    Oscillator thud;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        b[i] = thud.Sine(Glide(t, 110, 55, 0.1f)) * AttackDecay(t, 0.0015f, 0.05f) +
               1.2f * (f1.Band(n(), 300, 3) * AttackDecay(t, 0.0005f, 0.015f) +
                       0.5f * f2.Band(n(), 1200, 2) * AttackDecay(t, 0.0003f, 0.006f));
    }
    Finish(b, -6, 0.04f);
    return b;
}

// Sparse sparks: a spike now and then, more of them early. Each is rung
// through a band-pass into a tiny ping: a bare one-sample spike is a click.
float Crackle(Noise& n, float density) {
    return n.Unit() < density ? n() : 0.0f;
}

// Air rushing past: band-passed noise sweeping up and down, a low roar, sparks.
Buffer Whoosh() {
    Buffer b = Silence(0.6f);
    Noise n(101), roarNoise(102), sparks(103);
    Filter f, roar, hp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float s = std::sin(std::numbers::pi_v<float> * t / 0.6f);
        const float centre = 350.0f + 1400.0f * s * s;
        const float env = AttackDecay(t, 0.2f, 0.15f);
        b[i] = (f.Band(n(), centre, 1.8f) + 0.6f * roar.Low(roarNoise(), 220)) * env +
               0.9f * hp.Band(Crackle(sparks, 0.003f), 3200, 3) * env;
    }
    Finish(b, -6, 0.06f);
    return b;
}

// "Fwoomp": a low boom, a burst of noise closing down, and sparks dying out.
Buffer Fwoomp() {
    Buffer b = Silence(0.7f);
    Noise n(111), sparks(112);
    Filter f, hp;
    Oscillator boom;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        b[i] = 0.9f * boom.Sine(Glide(t, 90, 38, 0.25f)) * AttackDecay(t, 0.003f, 0.14f) +
               0.9f * f.Process(n(), Glide(t, 3500, 250, 0.4f), 0.9f).low * AttackDecay(t, 0.004f, 0.16f) +
               1.0f * hp.Band(Crackle(sparks, 0.01f * std::exp(-t / 0.2f)), 2600, 3) *
                   AttackDecay(t, 0.01f, 0.25f);
    }
    // Driven into a soft saturation: a blast is dense, not one spike of a peak.
    const float peak = std::max(PeakOf(b), 1e-6f);
    for (float& s : b)
        s = std::tanh(3.0f * s / peak);
    Finish(b, -4, 0.08f);
    return b;
}

Buffer Splotch() {
    Buffer b = Silence(0.28f);
    Noise n(121);
    Filter f;
    Oscillator bubble;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        const float cutoff = Glide(t, 700, 180, 0.2f) * (1.0f + 0.5f * std::sin(kTwoPi * 18.0f * t));
        const float env = AttackDecay(t, 0.006f, 0.07f) + 0.6f * AttackDecay(t - 0.08f, 0.004f, 0.05f);
        b[i] = f.Process(n(), cutoff, 6).low * env +
               0.4f * bubble.Sine(Glide(t, 260, 420, 0.06f)) * AttackDecay(t, 0.003f, 0.03f);
    }
    Finish(b, -7, 0.04f);
    return b;
}

// Up a C major arpeggio onto a bright chord with a little sparkle.
Buffer WinJingle() {
    Buffer b = Silence(1.4f);
    MixInto(b, Marimba(Midi(72), 0.5f, 0.18f), 0.0f, 0.8f);
    MixInto(b, Marimba(Midi(76), 0.5f, 0.18f), 0.11f, 0.8f);
    MixInto(b, Marimba(Midi(79), 0.5f, 0.18f), 0.22f, 0.8f);
    MixInto(b, Marimba(Midi(84), 1.0f, 0.35f), 0.34f, 0.9f);
    MixInto(b, Marimba(Midi(76), 0.9f, 0.3f), 0.34f, 0.4f);
    MixInto(b, Marimba(Midi(79), 0.9f, 0.3f), 0.34f, 0.4f);
    MixInto(b, Bell(Midi(96), 0.9f, 0.3f), 0.36f, 0.25f);
    MixInto(b, Bell(Midi(103), 0.8f, 0.25f), 0.44f, 0.18f);
    Finish(b, -4, 0.15f);
    return b;
}

Buffer Stamp() {
    Buffer b = Silence(0.4f);
    Noise n(131), m(132);
    Filter slap, wood;
    Oscillator thud;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = Seconds(i);
        b[i] = thud.Sine(Glide(t, 85, 40, 0.12f)) * AttackDecay(t, 0.002f, 0.08f) +
               0.7f * slap.Band(n(), 1600, 1.2f) * AttackDecay(t, 0.0005f, 0.02f) +
               15.0f * wood.Band(m() * AttackDecay(t, 0.0003f, 0.002f), 230, 30);
    }
    Finish(b, -4, 0.05f);
    return b;
}

Buffer Coin() {
    Buffer b = Silence(0.7f);
    auto note = [](float hz, float decay) {
        Buffer x = Silence(0.6f);
        Oscillator a, c;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const float t = Seconds(i);
            x[i] = (a.Sine(hz) + 0.25f * c.Sine(hz * 3.0f)) * AttackDecay(t, 0.002f, decay);
        }
        return x;
    };
    MixInto(b, note(987.77f, 0.08f), 0.0f, 0.7f);
    MixInto(b, note(1318.5f, 0.22f), 0.08f, 1.0f);
    Noise n(141);
    Filter hp;
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] += 0.08f * hp.High(n(), 6000) * AttackDecay(Seconds(i) - 0.08f, 0.01f, 0.1f);
    Finish(b, -6, 0.1f);
    return b;
}

// Coins dropping on a pile, one every 70 ms: a seamless loop, since the
// count it goes with lasts as long as it lasts.
Buffer CoinTicks() {
    constexpr int kTicks = 6;
    constexpr float kGap = 0.07f;
    Buffer b = Silence(kTicks * kGap);
    const float pitches[kTicks] = {2349, 2637, 2093, 2794, 2349, 2489};
    for (int i = 0; i < kTicks; ++i) {
        Buffer t = Tick(pitches[i], 0.009f, 0.06f);
        // The last samples of each tick are silent already; a fade keeps the loop point clean.
        for (std::size_t j = 0; j < t.size(); ++j)
            t[j] *= std::min(1.0f, static_cast<float>(t.size() - j) / 200.0f);
        MixInto(b, t, static_cast<float>(i) * kGap + 0.002f, i % 2 ? 0.8f : 1.0f);
    }
    Finish(b, -9, 0.005f);
    return b;
}

Buffer TwoTicks(float first, float second, float gap, float decay) {
    Buffer b = Silence(gap + 0.08f);
    MixInto(b, Tick(first, decay, 0.07f), 0, 0.8f);
    MixInto(b, Tick(second, decay, 0.07f), gap, 1.0f);
    return b;
}

Buffer BackBlips() {
    Buffer b = Silence(0.17f);
    auto blip = [](float hz) {
        Buffer x = Silence(0.1f);
        Oscillator a, c;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const float t = Seconds(i);
            x[i] = (a.Sine(hz) + 0.15f * c.Sine(hz * 2)) * AttackDecay(t, 0.003f, 0.03f);
        }
        return x;
    };
    MixInto(b, blip(740), 0, 1.0f);
    MixInto(b, blip(494), 0.06f, 0.9f);
    Finish(b, -9, 0.02f);
    return b;
}

// Four bars of I–vi–IV–V at 92 beats a minute: a soft pad, a plucked bass
// and a music-box line. Tails past the end are folded onto the start, so the
// loop point is seamless.
Buffer MenuLoop() {
    constexpr float kBeat = 60.0f / 92.0f;
    constexpr float kBar = 4 * kBeat;
    constexpr int kBars = 4;
    const float loop = kBars * kBar;
    Buffer b = Silence(loop + 2.5f);
    constexpr std::array<std::array<int, 4>, kBars> chords{{
        {60, 64, 67, 71},  // Cmaj7
        {57, 60, 64, 67},  // Am7
        {53, 57, 60, 64},  // Fmaj7
        {55, 59, 62, 64},  // G6
    }};
    constexpr std::array<int, kBars> bass{48, 45, 41, 43};
    // Chord tones of the music box per eighth note; -1 rests.
    constexpr std::array<std::array<int, 8>, kBars> melody{{
        {0, 2, 1, 2, 3, 2, 1, 2},
        {0, 2, 1, 2, 3, 2, 1, 2},
        {0, 2, 1, 2, 3, 2, 1, 2},
        {3, 2, 1, 2, 0, 1, -1, -1},
    }};
    // Notes recur from bar to bar: each sound is made once and mixed in where it plays.
    const float padSeconds = kBar + 1.6f;
    std::map<int, Buffer> pads, bells, plucks;
    auto padNote = [&](int note) -> const Buffer& {
        auto [it, fresh] = pads.try_emplace(note);
        if (fresh) {
            // Detuned pairs of sines with a slow swell and a long release into the next bar.
            Buffer& pad = it->second;
            pad = Silence(padSeconds);
            const float hz = Midi(note);
            Phasor a(hz * 1.0017f), c(hz * 0.9983f);
            const auto held = static_cast<std::size_t>(Frames(kBar));
            const float fall = std::exp(-1.0f / (0.4f * kRate));
            float release = 1.0f;
            for (std::size_t i = 0; i < pad.size(); ++i) {
                const float swell = std::min(1.0f, Seconds(i) / 0.7f);
                if (i >= held) release *= fall;
                pad[i] = (a.Next() + c.Next()) * swell * release;
            }
        }
        return it->second;
    };
    auto bellNote = [&](int note) -> const Buffer& {
        auto [it, fresh] = bells.try_emplace(note);
        if (fresh) it->second = Bell(Midi(note), 1.2f, 0.35f);
        return it->second;
    };
    auto bassNote = [&](int note) -> const Buffer& {
        auto [it, fresh] = plucks.try_emplace(note);
        if (fresh) it->second = Pluck(Midi(note), 1.6f, 0.45f, static_cast<std::uint32_t>(200 + note));
        return it->second;
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const auto b_ = static_cast<std::size_t>(bar);
        const float start = static_cast<float>(bar) * kBar;
        for (int note : chords[b_])
            MixInto(b, padNote(note), start, 0.05f);
        for (int beat : {0, 2})
            MixInto(b, bassNote(bass[b_]), start + static_cast<float>(beat) * kBeat, 0.5f);
        for (int step = 0; step < 8; ++step) {
            const int tone = melody[b_][static_cast<std::size_t>(step)];
            if (tone < 0) continue;
            const float accent = step % 2 == 0 ? 1.0f : 0.7f;
            MixInto(b, bellNote(chords[b_][static_cast<std::size_t>(tone)] + 12),
                    start + static_cast<float>(step) * kBeat / 2, 0.22f * accent);
        }
    }
    const std::size_t loopFrames = static_cast<std::size_t>(Frames(loop));
    for (std::size_t i = loopFrames; i < b.size(); ++i)
        b[i - loopFrames] += b[i];
    b.resize(loopFrames);
    // No fades: either end runs straight into the other. Its loudest bar sits
    // where the menu wants it at the default music slider (see Synthesise).
    LevelTo(b, kMusicLoudest);
    return b;
}

// Each sound's loudest 400 ms as played at full volume, in LUFS. One scale
// for all: the blast and the win are the loud moments, a scream stays under
// the blast, the rope cut over the rope made and drawn, the interface's
// ticks well under anything that happens in a level.
struct Level {
    const char* name;
    float lufs;
};
constexpr Level kLevels[] = {
    {"fireBallImpact", -14.0f},  // the blast
    {"win", -14.5f},
    {"buyMission", -16.0f},
    {"fireBall", -16.5f},
    {"ragdollPartBoyImpact", -16.5f},
    {"ragdollPartGirlImpact", -16.5f},
    {"boyScream", -16.5f},
    {"girlScream", -16.5f},
    {"sharp", -17.0f},
    {"failStamp", -17.5f},
    {"ropeCut", -18.0f},
    {"objectImpact", -18.0f},
    {"impaleHuman", -18.5f},
    {"jointSeparate", -19.0f},
    {"ropeConnectEnd", -21.0f},  // a rope made: under the cut
    {"stickingToGlue", -20.5f},
    {"impaleObject", -22.0f},
    {"ropeCanceled", -22.0f},
    {"buttonClick3", -22.0f},
    {"buttonBack", -22.0f},
    {"ropeConnectStart", -23.0f},  // the creak while a rope is drawn: under the cut
    {"buttonClick1", -23.0f},
    {"buttonClick2", -23.0f},
};

AudioClipPtr Clip(const char* name, Buffer b) {
    for (const Level& l : kLevels)
        if (std::string_view(l.name) == name) LevelTo(b, l.lufs);
    return AudioClip::Create(name, 1, kRate, std::move(b));
}

GameSounds Synthesise() {
    GameSounds s;
    s.impaleHuman = Clip("impaleHuman", Squelch());
    s.impaleObject = Clip("impaleObject", Stab());
    s.sharp = Clip("sharp", Shing());
    s.jointSeparate = Clip("jointSeparate", Pop());
    s.ropeConnectStart = Clip("ropeConnectStart", RopeCreak());
    s.ropeConnectEnd = Clip("ropeConnectEnd", RopeConnect());
    s.ropeCanceled = Clip("ropeCanceled", RopeCanceled());
    s.ropeCut = Clip("ropeCut", Snip());
    s.win = Clip("win", WinJingle());
    s.failStamp = Clip("failStamp", Stamp());
    s.buyMission = Clip("buyMission", Coin());
    s.coinCount = Clip("coinCount", CoinTicks());
    Buffer click1 = Tick(1250, 0.012f, 0.07f);
    Finish(click1, -8, 0.01f);
    s.buttonClick1 = Clip("buttonClick1", std::move(click1));
    Buffer click2 = Tick(820, 0.016f, 0.08f);
    Finish(click2, -9, 0.01f);
    s.buttonClick2 = Clip("buttonClick2", std::move(click2));
    Buffer click3 = TwoTicks(880, 1320, 0.045f, 0.012f);
    Finish(click3, -7, 0.01f);
    s.buttonClick3 = Clip("buttonClick3", std::move(click3));
    s.buttonBack = Clip("buttonBack", BackBlips());
    s.objectImpact = Clip("objectImpact", Thud());
    s.ragdollPartBoyImpact = Clip("ragdollPartBoyImpact", Oof(175, 115, 450, 850, 2400, 151));
    s.ragdollPartGirlImpact = Clip("ragdollPartGirlImpact", Oof(330, 250, 550, 1100, 2800, 152));
    s.boyScream = Clip("boyScream", Scream(340, 230, 760, 1150, 2500, 153));
    s.girlScream = Clip("girlScream", Scream(640, 470, 950, 1450, 3000, 154));
    s.fireBall = Clip("fireBall", Whoosh());
    s.fireBallImpact = Clip("fireBallImpact", Fwoomp());
    s.stickingToGlue = Clip("stickingToGlue", Splotch());
    s.menuMusic = Clip("menuMusic", MenuLoop());
    return s;
}

}  // namespace

std::vector<std::pair<std::string, AudioClipPtr>> GameSounds::All() const {
    std::vector<std::pair<std::string, AudioClipPtr>> out;
    for (const AudioClipPtr* c : {&impaleHuman,
                                  &impaleObject,
                                  &sharp,
                                  &jointSeparate,
                                  &ropeConnectStart,
                                  &ropeConnectEnd,
                                  &ropeCanceled,
                                  &ropeCut,
                                  &win,
                                  &failStamp,
                                  &buyMission,
                                  &coinCount,
                                  &buttonClick1,
                                  &buttonClick2,
                                  &buttonClick3,
                                  &buttonBack,
                                  &objectImpact,
                                  &ragdollPartBoyImpact,
                                  &ragdollPartGirlImpact,
                                  &boyScream,
                                  &girlScream,
                                  &fireBall,
                                  &fireBallImpact,
                                  &stickingToGlue,
                                  &menuMusic})
        out.emplace_back(*c ? (*c)->name() : std::string(), *c);
    return out;
}

const GameSounds& GetGameSounds() {
    static const GameSounds sounds = Synthesise();
    return sounds;
}

void BuildGameMixer(AudioMixer& mixer) {
    if (mixer.FindGroup("SFXTS")) return;
    AudioMixerGroup& master = mixer.master();
    mixer.ExposeVolume(master, "MasterVol");
    mixer.ExposeVolume(mixer.AddGroup("Music", master), "MusicVol");
    mixer.ExposeVolume(mixer.AddGroup("SFX", master), "SFXVol");
    AudioMixerGroup& timeScaled = mixer.AddGroup("SFXTS", master);
    mixer.ExposeVolume(timeScaled, "SFXTSVol");
    mixer.ExposePitch(timeScaled, "SFXTSPitch");
    // The time-scaled effects bend down with slow motion, but no further than
    // two octaves: below that a blade or a thud turns into a rumble nobody
    // hears. Every one of them stays within a few LU of its full-speed
    // loudness there (docs/audio.md).
    mixer.SetPitchFloor(timeScaled, kTimeScaledPitchFloor);
}

SoundManager* BuildSoundObjects() {
    const GameSounds& sounds = GetGameSounds();
    AudioMixer& mixer = AudioSystem::Get().mixer();
    BuildGameMixer(mixer);
    Ref<AudioMixerGroup> sfx = mixer.FindGroup("SFX");
    Ref<AudioMixerGroup> timeScaled = mixer.FindGroup("SFXTS");

    Engine::ConstructionScope scope;
    auto* root = GameObject::Create("Sound");
    auto* pools = GameObject::Create("SoundObjPool", &root->transform());
    auto* pool = pools->AddComponent<SoundObjPool>();
    pool->startCount = 12;
    pool->PoolParentTransform = &pools->transform();

    auto* manager = root->AddComponent<SoundManager>();
    manager->AudioMixer_ = &mixer;
    // Level sounds slow down with the game and stop when the level goes;
    // the menus' sounds and the rope drawing (which happens in slow motion) do not.
    auto level = [&](const AudioClipPtr& clip, float volume = 1.0f) {
        SoundInfo si;
        si.Clip = clip;
        si.OutputMixer = timeScaled;
        si.Volume = volume;
        return si;
    };
    auto ui = [&](const AudioClipPtr& clip, bool onlyInLevels, float volume = 1.0f) {
        SoundInfo si;
        si.Clip = clip;
        si.OutputMixer = sfx;
        si.Volume = volume;
        si.OnlyInLevels = onlyInLevels;
        return si;
    };
    manager->impaleHumanSI = level(sounds.impaleHuman);
    manager->impaleObjectSI = level(sounds.impaleObject);
    manager->SharpSI = level(sounds.sharp);
    manager->jointSeparateSI = level(sounds.jointSeparate);
    manager->objectImpactSI = level(sounds.objectImpact);
    manager->ragdollPartGirlImpactSI = level(sounds.ragdollPartGirlImpact);
    manager->ragdollPartBoyImpactSI = level(sounds.ragdollPartBoyImpact);
    manager->ropeCutSI = level(sounds.ropeCut);
    manager->fireBallSI = level(sounds.fireBall);
    manager->fireBallImpactSI = level(sounds.fireBallImpact);
    manager->stickingToGlueSI = level(sounds.stickingToGlue);
    manager->ropeConnectStartSI = ui(sounds.ropeConnectStart, true);
    manager->ropeConnectEndSI = ui(sounds.ropeConnectEnd, true);
    manager->ropeCanceledSI = ui(sounds.ropeCanceled, true);
    manager->winSI = ui(sounds.win, true);
    manager->failStamp = ui(sounds.failStamp, true);
    manager->buttonClick1SI = ui(sounds.buttonClick1, false);
    manager->buttonClick2SI = ui(sounds.buttonClick2, false);
    manager->buttonClick3SI = ui(sounds.buttonClick3, false);
    manager->buttonBackSI = ui(sounds.buttonBack, false);
    manager->buyMissionSI = ui(sounds.buyMission, false);

    auto* music = GameObject::Create("MenuMusic", &root->transform())->AddComponent<AudioSource>();
    music->clip = sounds.menuMusic;
    music->outputAudioMixerGroup = mixer.FindGroup("Music");
    music->loop = true;
    music->playOnAwake = true;
    music->gameObject().AddComponent<MenuMusic>()->music = music;
    return manager;
}

}  // namespace knot

namespace knot {

AudioSource* AddCountingSound(GameObject& holder) {
    auto* source = holder.AddComponent<AudioSource>();
    source->clip = GetGameSounds().coinCount;
    source->outputAudioMixerGroup = AudioSystem::Get().mixer().FindGroup("SFX");
    source->loop = true;
    source->playOnAwake = false;
    return source;
}

}  // namespace knot
