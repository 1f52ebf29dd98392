/*
 * Puts each clock and setting back to its start value; keep these equal to the header's
 * initialisers.
 */
#include "engine/core/Time.h"

namespace knot {

void Time::Reset() {
    timeScale = 1.0;
    fixedDeltaTime = 0.02;
    maximumDeltaTime = 1.0 / 3.0;
    deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = fixedTime = 0;
    frameCount = 0;
    inFixedTimeStep = false;
    targetFrameRate = 60;
    runInBackground = false;
}

}  // namespace knot
