#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The menu's music loop, stepped back 2.5 dB under a level: the bed then sits
// some 8 LU under the level's loud moments, heard but out of their way.
// Glides in real time: a level may freeze game time.
class MenuMusic : public Component {
  public:
    Ref<AudioSource> music;
    float menuVolume = 1;
    float inLevelVolume = 0.85f;
    float fadeSeconds = 1.5f;  // real seconds from one volume to the other

    void Update() override;
};

}  // namespace knot
