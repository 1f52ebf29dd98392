#pragma once
#include "engine/core/Component.h"

namespace knot {

// Clips the graphics below it to its box, for drawing and for pointer rays:
// the viewport of a scroll view. The box is taken axis-aligned on screen.
class RectMask2D : public Component {};

}  // namespace knot
