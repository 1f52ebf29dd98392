#pragma once

namespace knot::Utility {

// Whether the interface catches a pointer: a raycast target of a shown
// canvas lies under it (canvas groups that let rays through do not count).
// Rope drawing and the cut gesture ignore presses that these report.

// At the mouse, or the first touch on a phone.
bool IsPointerOverUIObject();
// Any active touch, in index order; false with no touch.
bool IsPointerOverUIObjectForSeveralTouch();
// Touch index 1; false with fewer than two touches.
bool IsSecondTouchOverUIObject();

}  // namespace knot::Utility
