#pragma once
#include "audio/SoundTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Object.h"

namespace knot {

// How one of the game's sounds plays: what a pooled emitter is set up from.
struct SoundInfo {
    AudioClipPtr Clip;
    Ref<AudioMixerGroup> OutputMixer;
    bool Mute = false;
    bool Loop = false;
    float Volume = 1;
    float Pitch = 1;
    // Cut off as soon as no level is loaded; menu sounds need false.
    bool OnlyInLevels = true;
};

// A request of a suppressible type, heard or not, at a game time in seconds.
struct SoundPlayedHistory {
    float PlayedTimescaled = 0;
    SoundTypes SoundType = SoundTypes::Repeatable;
};

}  // namespace knot
