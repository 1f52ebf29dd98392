#pragma once
#include <memory>
#include <string>
#include <vector>

namespace knot {

// Float PCM, interleaved, immutable once made: voices on the audio thread read
// it without locks, and a clip lives as long as any source or voice holds it.
class AudioClip {
  public:
    // Returns null (and logs why) for a channel count other than 1 or 2, a
    // frequency that is not positive, or samples that do not fill whole frames.
    static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int frequency,
                                                   std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames: samples per channel.
    int samples() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    const float* data() const { return data_.data(); }

  private:
    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

    std::string name_;
    int channels_;
    int frequency_;
    int frames_;
    std::vector<float> data_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace knot
