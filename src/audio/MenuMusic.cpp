/*
 * Moves the music volume a little each frame toward the menu or in-level setting, without
 * overshooting either.
 */
#include "audio/MenuMusic.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundObj.h"
#include "engine/core/Time.h"

namespace knot {

void MenuMusic::Update() {
    if (!music) return;
    const bool inLevel = SoundObj::levelLoaded && SoundObj::levelLoaded();
    const float target = inLevel ? inLevelVolume : menuVolume;
    const float span = std::fabs(menuVolume - inLevelVolume);
    // With the defaults, a 0.03 s frame moves 0.15 * 0.03 / 1.5 = 0.003.
    const float step =
        fadeSeconds > 0 ? span * static_cast<float>(Time::unscaledDeltaTime) / fadeSeconds : 1.0f;
    music->volume = music->volume < target ? std::min(target, music->volume + step)
                                           : std::max(target, music->volume - step);
}

}  // namespace knot
