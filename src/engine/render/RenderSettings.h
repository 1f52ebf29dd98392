#pragma once
#include "engine/core/Math.h"

namespace knot {

// Scene-wide lighting. The ambient light multiplies the colour of everything
// drawn in the world; the brightness setting of the game turns it down.
struct RenderSettings {
    static inline Color ambientLight = Color::White();
    // Particles fall with this, times their gravity modifier; content keeps it
    // equal to the physics world's gravity.
    static inline Vec2 gravity{0, -9.81f};

    static void Reset() {
        ambientLight = Color::White();
        gravity = {0, -9.81f};
    }
};

}  // namespace knot
