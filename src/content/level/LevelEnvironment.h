#pragma once
#include "content/level/LevelData.h"

namespace knot {
class EnvC;
}

namespace knot::level {

// The level's backdrop and bottom hazard from its EnvC settings: the sky and
// clouds of its weather, and ground spikes and/or hell fire along the bottom
// of the view. `hasBadGuy` turns on the hell weather where the settings ask.
EnvC* BuildLevelEnvironment(const EnvDef& env, const CameraDef& camera, bool hasBadGuy);

}  // namespace knot::level
