#pragma once
#include "engine/core/Math.h"

namespace knot {

// The drawable's size in pixels, and the part of it no notch or bar covers.
// The window sets it; headless runs keep the portrait default.
struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 96;
    static inline Rect safeArea{0, 0, 540, 960};

    static void Set(int w, int h) {
        width = w;
        height = h;
        safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    }
    static void Reset() {
        Set(540, 960);
        dpi = 96;
    }
};

}  // namespace knot
