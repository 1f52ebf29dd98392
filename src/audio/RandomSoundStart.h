#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// Starts a looping ambience at a random point of its clip, so that several
// copies of one object do not sound in step.
class RandomSoundStart : public Component {
  public:
    Ref<AudioSource> sound;

    void Awake() override;
};

}  // namespace knot
