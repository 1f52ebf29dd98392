#include "engine/audio/AudioRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace knot {

AudioRenderer::AudioRenderer(int sampleRate) : sampleRate_(sampleRate) {
    voices_.reserve(64);
}

AudioRenderer::Voice* AudioRenderer::Find(std::uint64_t id) {
    if (id == 0) return nullptr;  // fading tails answer to no id
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
const AudioRenderer::Voice* AudioRenderer::Find(std::uint64_t id) const {
    if (id == 0) return nullptr;
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void AudioRenderer::Start(std::uint64_t id, AudioClipPtr clip, double position, float gain, double rate,
                          bool loop) {
    if (!clip || clip->samples() == 0) return;
    Voice v;
    v.id = id;
    v.position = std::clamp(position, 0.0, static_cast<double>(clip->samples() - 1));
    v.clip = std::move(clip);
    v.rate = rate;
    v.target = gain;
    // A clip whose first frame is silent starts at full gain, keeping its
    // attack; anywhere else (a loop, a later start) it ramps in or would click.
    const float* first = v.clip->data() + static_cast<std::size_t>(v.position) * v.clip->channels();
    bool silentStart = v.position == 0;
    for (int c = 0; c < v.clip->channels(); ++c)
        silentStart = silentStart && std::fabs(first[c]) < kSilentStart;
    v.gain = silentStart ? gain : 0.0f;
    v.loop = loop;
    voices_.push_back(std::move(v));
}

void AudioRenderer::Set(std::uint64_t id, float gain, double rate, bool loop) {
    if (Voice* v = Find(id); v && !v->stopping) {
        v->target = gain;
        v->rate = rate;
        v->loop = loop;
    }
}

void AudioRenderer::Seek(std::uint64_t id, double position) {
    Voice* v = Find(id);
    if (!v || v->stopping) return;
    if (v->gain > 0) {
        // What was sounding fades out on its own while the new place fades in.
        Voice tail = *v;
        tail.id = 0;
        tail.stopping = true;
        tail.target = 0;
        voices_.push_back(std::move(tail));
        v = Find(id);  // the list may have moved
    }
    v->position = std::clamp(position, 0.0, static_cast<double>(v->clip->samples() - 1));
    v->gain = 0;  // ramp in from the new place
}

void AudioRenderer::Stop(std::uint64_t id) {
    if (Voice* v = Find(id)) {
        v->stopping = true;
        v->target = 0;
    }
}

std::optional<double> AudioRenderer::Position(std::uint64_t id) const {
    const Voice* v = Find(id);
    if (!v || v->ended || v->stopping) return std::nullopt;
    return v->position;
}

void AudioRenderer::Collect(std::vector<AudioClipPtr>& released) {
    for (std::size_t i = 0; i < voices_.size();) {
        if (voices_[i].ended) {
            released.push_back(std::move(voices_[i].clip));
            voices_[i] = std::move(voices_.back());
            voices_.pop_back();
        } else {
            ++i;
        }
    }
}

void AudioRenderer::Render(float* out, int frames) {
    const std::size_t count = static_cast<std::size_t>(frames) * kChannels;
    std::memset(out, 0, sizeof(float) * count);
    for (auto& v : voices_)
        if (!v.ended) Mix(v, out, frames);
    Limit(out, frames);
}

void AudioRenderer::Limit(float* out, int frames) {
    // A pile-up of loud sounds turns the whole mix down and lets it back up
    // over a tenth of a second: a gain that rides the peaks keeps the
    // waveform's shape, where bending each sample would square it off and
    // overshoot between samples. The mix runs kLookAhead frames late so that
    // the gain is already down when a peak arrives: each frame's gain is the
    // mean, over the look-ahead, of the lowest gain any frame in reach needs.
    const float release = 1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(sampleRate_)));
    for (int i = 0; i < frames; ++i, ++limiterFrame_) {
        float* f = out + static_cast<std::size_t>(i) * kChannels;
        float peak = 0;
        for (int c = 0; c < kChannels; ++c)
            peak = std::max(peak, std::fabs(f[c]));
        limiterNeed_[limiterFrame_ % limiterNeed_.size()] = peak > kCeiling ? kCeiling / peak : 1.0f;
        float lowest = 1.0f;
        for (float need : limiterNeed_)
            lowest = std::min(lowest, need);
        // Back up slowly; never above what the frames in reach allow.
        limiterHeld_ = std::min(lowest, limiterHeld_ + (1.0f - limiterHeld_) * release);
        const std::size_t at = limiterFrame_ % kLookAhead;
        limiterMean_[at] = limiterHeld_;
        float sum = 0;
        for (float held : limiterMean_)
            sum += held;
        const float gain = std::min(1.0f, sum / static_cast<float>(kLookAhead));
        // Out goes the frame from kLookAhead frames ago; in goes this one.
        // After a stretch moved on unheard the line holds silence: the mix fades in behind it.
        float fade = 1.0f;
        if (limiterFill_ < kLookAhead + kRampFrames) {
            fade = limiterFill_ < kLookAhead
                       ? 0.0f
                       : static_cast<float>(limiterFill_ - kLookAhead) / static_cast<float>(kRampFrames);
            ++limiterFill_;
        }
        for (std::size_t c = 0; c < kChannels; ++c) {
            const float late = limiterDelay_[at][c];
            limiterDelay_[at][c] = f[c];
            f[c] = late * gain * fade;
        }
    }
}

void AudioRenderer::Advance(int frames) {
    // What the limiter holds back is dropped with the rest of the unheard mix.
    limiterNeed_.fill(1.0f);
    limiterMean_.fill(1.0f);
    limiterDelay_ = {};
    limiterHeld_ = 1.0f;
    limiterFill_ = 0;
    for (auto& v : voices_)
        if (!v.ended) Mix(v, nullptr, frames);
}

void AudioRenderer::Mix(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const float* data = clip.data();
    const int n = clip.samples();
    const int ch = clip.channels();
    // A voice held at rate 0 (time frozen) keeps its place but goes quiet:
    // a frozen play head would otherwise put a constant offset on the output.
    const float target = v.rate > 0 ? v.target : 0.0f;
    const float step = (target - v.gain) / static_cast<float>(kRampFrames);
    int rampLeft = v.gain == target ? 0 : kRampFrames;

    for (int i = 0; i < frames; ++i) {
        if (rampLeft > 0) {
            v.gain += step;
            if (--rampLeft == 0) v.gain = target;
        }
        if (v.stopping && v.gain <= 0.0f) {
            v.ended = true;
            return;
        }
        if (v.rate <= 0) {
            if (v.gain == 0.0f && rampLeft == 0) return;
            // Fading out on the held sample: cutting it off would be a step.
            if (out) {
                const int i0 = std::min(static_cast<int>(v.position), n - 1);
                for (int c = 0; c < kChannels; ++c)
                    out[i * kChannels + c] += data[i0 * ch + (ch == 1 ? 0 : c)] * v.gain;
            }
            continue;
        }
        if (out) {
            const int i0 = static_cast<int>(v.position);
            const float frac = static_cast<float>(v.position - i0);
            const int i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : -1);
            for (int c = 0; c < kChannels; ++c) {
                const int sc = ch == 1 ? 0 : c;
                const float s0 = data[i0 * ch + sc];
                const float s1 = i1 >= 0 ? data[i1 * ch + sc] : 0.0f;
                out[i * kChannels + c] += (s0 + (s1 - s0) * frac) * v.gain;
            }
        }
        v.position += v.rate;
        if (v.position >= n) {
            if (!v.loop) {
                v.ended = true;
                return;
            }
            v.position = std::fmod(v.position, static_cast<double>(n));
        }
    }
}

}  // namespace knot
