#pragma once
#include <functional>

#include "audio/SoundInfo.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// A pooled sound emitter: active while its sound plays, then back in the pool.
class SoundObj : public Component {
  public:
    Ref<AudioSource> audiosource;
    SoundInfo soundInfo;

    // Whether a level is loaded; the game flow sets it (a live
    // `LevelManager`). Unset, no level-only sound is ever cut off.
    static inline std::function<bool()> levelLoaded;

    // A fresh emitter: an object with an AudioSource that plays when activated.
    static SoundObj* CreateEmitter();

    void Init(const SoundInfo& si);
    void Update() override;
};

}  // namespace knot
