/*
 * Turns a screen size into canvas scale, using the smaller ratio or a logarithmic blend.
 */
#include "engine/gui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace knot {

float CanvasScaler::ScaleFor(Vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    if (screenMatchMode == ScreenMatchMode::Expand)
        return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    // A 2160x1920 screen against 1080x1920 gives w = 1, h = 0, so 0.5 yields about 1.41.
    return std::exp2(w + (h - w) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

}  // namespace knot
