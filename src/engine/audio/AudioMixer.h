#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace knot {

// Levels in decibels; this and below is silence.
inline constexpr float kMixerSilenceDb = -80.0f;
// 0 at or below the silence floor, so "muted" is exactly silent rather than very quiet.
float DecibelsToGain(float db);

// A bus of the mixer. Its volume and pitch multiply down the tree: a voice
// routed here plays at the product of every group's gain and pitch up to the
// master.
class AudioMixerGroup : public Object {
  public:
    const std::string& name() const { return name_; }
    AudioMixerGroup* parent() const { return parent_; }
    float volumeDb() const { return volumeDb_; }
    float pitch() const { return pitch_; }
    // A pitch above 0 but under this plays at this: the rate never bends a
    // sound below hearing. 0 (no floor) unless set.
    float pitchFloor() const { return pitchFloor_; }

  private:
    friend class AudioMixer;
    AudioMixerGroup(std::string name, AudioMixerGroup* parent) : name_(std::move(name)), parent_(parent) {}

    std::string name_;
    AudioMixerGroup* parent_;
    float volumeDb_ = 0;
    float pitch_ = 1;
    float pitchFloor_ = 0;
};

// The game's mixer: a tree of groups under "Master" and named parameters
// exposed on their volumes (dB) and pitches (a rate, 1 = as recorded). Lives
// on the game thread; the audio system reads the resulting gains once a frame.
class AudioMixer : public Object {
  public:
    AudioMixer();
    ~AudioMixer() override;

    AudioMixerGroup& master() { return *groups_.front(); }
    AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup& parent);
    // The first group with this name, else null.
    AudioMixerGroup* FindGroup(std::string_view name) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

    void ExposeVolume(AudioMixerGroup& group, std::string parameter);
    void ExposePitch(AudioMixerGroup& group, std::string parameter);
    // See AudioMixerGroup::pitchFloor; the exposed parameter keeps the value it was set to.
    void SetPitchFloor(AudioMixerGroup& group, float floor);

    // False for an unknown parameter or a value that is not finite; volumes
    // are clamped to [-80, 20] dB and pitches to [0, 10].
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;

    // Product of the linear gains (pitches, each at least its group's floor
    // unless 0) from `group` up to the master; a null group stands for the master.
    float EffectiveGain(const AudioMixerGroup* group) const;
    float EffectivePitch(const AudioMixerGroup* group) const;

  private:
    struct Parameter {
        std::string name;
        AudioMixerGroup* group;
        bool isPitch;
    };
    const Parameter* Find(std::string_view name) const;

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Parameter> parameters_;
};

}  // namespace knot
