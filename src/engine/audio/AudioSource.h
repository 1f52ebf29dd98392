#pragma once
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// Plays a clip through a mixer group. The fields may change at any time; the
// audio system passes them to the voice once a frame. Activation plays when
// `playOnAwake` is set, deactivation stops.
class AudioSource : public Component {
  public:
    AudioClipPtr clip;
    // None: the master group.
    Ref<AudioMixerGroup> outputAudioMixerGroup;
    float volume = 1;  // 0 to 1
    float pitch = 1;   // playback rate, 0 to 3
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    ~AudioSource() override;

    // Plays from the start, or from where `SetTime` put the play head; a
    // source that is playing starts again. Does nothing without a clip or on
    // an inactive object.
    // Changing `clip` while playing stops the source at the end of the frame.
    void Play();
    void Stop();
    // True from Play until Stop or the end of a clip that does not loop; the
    // end is seen at the end of the frame in which the last sample was mixed.
    bool isPlaying() const { return playing_; }
    // Playback position in seconds of the clip.
    float time() const;
    void SetTime(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;

    std::uint64_t voice_ = 0;               // the voice playing now, 0 for none
    const AudioClip* voiceClip_ = nullptr;  // what that voice plays, for identity only
    double position_ = 0;                   // clip frames, as of the last frame (or the start position)
    bool playing_ = false;
    bool startPending_ = false;
    bool stopPending_ = false;
    bool seekPending_ = false;
    int systemIndex_ = -1;  // slot in the audio system's list
};

}  // namespace knot
