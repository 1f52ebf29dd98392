/*
 * Builds immutable clips: the factory checks the format and returns null on bad input, so the
 * constructor can divide by the channel count unchecked.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

namespace knot {

// frames_ is declared before data_, so the size is read before the samples are moved out.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      frames_(static_cast<int>(samples.size() / static_cast<std::size_t>(channels))),
      data_(std::move(samples)) {}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                                   std::vector<float> samples) {
    if (channels != 1 && channels != 2) {
        Log::Error("audio clip '", name, "': ", channels, " channels; only mono and stereo play");
        return nullptr;
    }
    if (frequency <= 0) {
        Log::Error("audio clip '", name, "': frequency ", frequency, " is not positive");
        return nullptr;
    }
    // Five stereo samples leave a remainder of 1 and are refused; none at all pass as 0 frames.
    // The upper bound keeps the frame count within an int.
    if (samples.size() % static_cast<std::size_t>(channels) != 0 || samples.size() / channels > 0x7fffffff) {
        Log::Error("audio clip '", name, "': ", samples.size(), " samples do not make whole frames of ",
                   channels, " channels");
        return nullptr;
    }
    return std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(name), channels, frequency, std::move(samples)));
}

}  // namespace knot
