/*
 * Seeks a sound to a random time in its clip on waking.
 */
#include "audio/RandomSoundStart.h"

#include "engine/core/Random.h"

namespace knot {

void RandomSoundStart::Awake() {
    if (!sound || !sound->clip) return;
    sound->SetTime(Random::Range(0.0f, sound->clip->length()));
}

}  // namespace knot
