#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The menu's music loop, kept softly under a level so the level's own sounds
// read clearly. Glides in real time: a level may freeze game time.
class MenuMusic : public Component {
  public:
    Ref<AudioSource> music;
    float menuVolume = 1;
    float inLevelVolume = 0.35f;
    float fadeSeconds = 1.5f;  // real seconds from one volume to the other

    void Update() override;
};

}  // namespace knot
