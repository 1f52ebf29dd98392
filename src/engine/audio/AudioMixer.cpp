/*
 * Keeps a tree of volume and pitch groups and lets callers set them through named parameters. A
 * set stores a clamped value on the group; nothing is combined until a gain or pitch is asked for,
 * when the walk follows parent pointers to the root. The mixer owns the groups, and parameters
 * only point at them.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace knot {

float DecibelsToGain(float db) {
    // -20 dB gives 0.1 and 20 dB gives 10, but -80 dB gives exactly 0, not 0.0001.
    if (db <= kMixerSilenceDb) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

AudioMixer::AudioMixer() {
    // Must stay first: master() and the null-group lookups take the front entry.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup("Master", nullptr)));
}

AudioMixer::~AudioMixer() = default;

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup& parent) {
    // Growing the vector moves the pointers, not the groups, so references handed out earlier stay
    // valid.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(std::move(name), &parent)));
    return *groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (auto& g : groups_)
        if (g->name() == name) return g.get();
    return nullptr;
}

void AudioMixer::ExposeVolume(AudioMixerGroup& group, std::string parameter) {
    // Find returns the first match, so a second parameter of the same name is never reached.
    parameters_.push_back({std::move(parameter), &group, false});
}

void AudioMixer::ExposePitch(AudioMixerGroup& group, std::string parameter) {
    parameters_.push_back({std::move(parameter), &group, true});
}

void AudioMixer::SetPitchFloor(AudioMixerGroup& group, float floor) {
    // Clamping would let NaN through, so a floor that is not finite becomes 0, meaning none.
    group.pitchFloor_ = std::isfinite(floor) ? std::clamp(floor, 0.0f, 10.0f) : 0.0f;
}

const AudioMixer::Parameter* AudioMixer::Find(std::string_view name) const {
    for (auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    const Parameter* p = Find(parameter);
    if (!p) {
        Log::Warning("audio mixer: no exposed parameter '", parameter, "'");
        return false;
    }
    // One NaN in a gain would turn the whole mix into noise.
    if (!std::isfinite(value)) {
        Log::Warning("audio mixer: ", parameter, " = ", value, " refused; the value is not finite");
        return false;
    }
    if (p->isPitch)
        p->group->pitch_ = std::clamp(value, 0.0f, 10.0f);
    else
        p->group->volumeDb_ = std::clamp(value, kMixerSilenceDb, 20.0f);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    const Parameter* p = Find(parameter);
    if (!p) return false;
    value = p->isPitch ? p->group->pitch_ : p->group->volumeDb_;
    return true;
}

// Two groups at -20 dB give 0.1 * 0.1 = 0.01; one silent group mutes everything below it.
float AudioMixer::EffectiveGain(const AudioMixerGroup* group) const {
    if (!group) group = groups_.front().get();
    float gain = 1;
    for (; group; group = group->parent())
        gain *= DecibelsToGain(group->volumeDb());
    return gain;
}

float AudioMixer::EffectivePitch(const AudioMixerGroup* group) const {
    if (!group) group = groups_.front().get();
    float pitch = 1;
    for (; group; group = group->parent()) {
        // The floor applies per group, not to the product: pitch 0.5 with floor 0.8 under a parent
        // at 0.5 gives 0.4.
        const float p = group->pitch();
        // Held (0) stays held: only a moving voice is kept audible.
        pitch *= p > 0 ? std::max(p, group->pitchFloor()) : 0.0f;
    }
    return pitch;
}

}  // namespace knot
