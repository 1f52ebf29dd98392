#pragma once
#include "engine/render/Bitmap.h"

namespace knot {

// The game's icon, `size` x `size` pixels: the splash's logo on a rounded sky
// tile with transparent corners, drawn by the game's own renderer. The
// window's icon and the installed PNGs (knot-icon) both come from here.
// It runs an engine of its own, so call it while no other engine exists.
// Returns an empty bitmap when it cannot be drawn (no font; logged).
Bitmap DrawGameIcon(int size);

}  // namespace knot
