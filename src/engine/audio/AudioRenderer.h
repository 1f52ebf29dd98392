#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace knot {

// The voices being heard and the sample loop that mixes them to interleaved
// stereo. Knows nothing of sources or groups: the audio system hands it one
// gain and one rate per voice. Not thread-safe by itself: the caller runs
// every call under one lock. Render neither allocates nor frees, so it may
// run on the audio thread; voices that end stay until Collect (game thread).
class AudioRenderer {
  public:
    static constexpr int kChannels = 2;
    // Gain changes, starts at an offset and stops glide over this many output
    // frames (about 5 ms) instead of clicking.
    static constexpr int kRampFrames = 256;
    // The mix comes out this many frames (1.3 ms) late: the limiter looks ahead.
    static constexpr int kLatencyFrames = 64;
    // The mix never goes above this (-2 dBFS): louder peaks turn it down.
    static constexpr float kCeiling = 0.79f;
    // A clip starting below this at its first frame needs no ramp in.
    static constexpr float kSilentStart = 1e-3f;

    explicit AudioRenderer(int sampleRate);

    int sampleRate() const { return sampleRate_; }

    // `position` is in clip frames; `rate` is clip frames per output frame.
    void Start(std::uint64_t id, AudioClipPtr clip, double position, float gain, double rate, bool loop);
    void Set(std::uint64_t id, float gain, double rate, bool loop);
    void Seek(std::uint64_t id, double position);
    // Fades out and ends; the voice counts as gone at once.
    void Stop(std::uint64_t id);
    // The playback position in clip frames, or none once the voice has ended or been stopped.
    std::optional<double> Position(std::uint64_t id) const;
    // Removes ended voices; their clips move to `released` so the caller
    // drops them outside the lock.
    void Collect(std::vector<AudioClipPtr>& released);
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    // Overwrites `out` with `frames` stereo frames of the mix, never beyond
    // kCeiling: louder peaks turn the whole mix down for a moment.
    void Render(float* out, int frames);
    // Moves every voice on as Render would, to the same sample, without
    // mixing: for headless runs that nobody listens to.
    void Advance(int frames);

  private:
    struct Voice {
        std::uint64_t id = 0;
        AudioClipPtr clip;
        double position = 0;
        double rate = 1;
        float gain = 0;    // applied now
        float target = 0;  // where the ramp goes
        bool loop = false;
        bool stopping = false;
        bool ended = false;
    };
    Voice* Find(std::uint64_t id);
    const Voice* Find(std::uint64_t id) const;
    void Mix(Voice& v, float* out, int frames);
    void Limit(float* out, int frames);
    template <std::size_t N>
    static std::array<float, N> Filled(float v) {
        std::array<float, N> a;
        a.fill(v);
        return a;
    }

    int sampleRate_;
    std::vector<Voice> voices_;
    // The pile-up limiter (Limit): the lowest gain each of the last
    // kLookAhead + 1 frames needs, the gains held for the last kLookAhead
    // frames, and the frames not yet sent out.
    static constexpr std::size_t kLookAhead = kLatencyFrames;
    std::array<float, kLookAhead + 1> limiterNeed_ = Filled<kLookAhead + 1>(1.0f);
    std::array<float, kLookAhead> limiterMean_ = Filled<kLookAhead>(1.0f);
    std::array<std::array<float, kChannels>, kLookAhead> limiterDelay_{};
    float limiterHeld_ = 1;
    std::uint64_t limiterFrame_ = 0;
    std::size_t limiterFill_ = 0;  // frames sent out since the line was last empty
};

}  // namespace knot
