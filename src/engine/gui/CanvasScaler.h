#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace knot {

// Scales its canvas with the screen: a layout made for `referenceResolution`
// keeps its proportions on any screen, weighing the width and the height
// ratios by `matchWidthOrHeight` (0 width only, 1 height only) on a
// logarithmic scale, so that a screen twice as wide and half as tall keeps
// scale 1 at 0.5.
//
// Expand instead picks the largest scale at which the whole reference
// layout still fits on the screen, so nothing laid out for a portrait phone
// is cut off or overlaps in a landscape window or on a taller phone; the
// spare room goes to the edges.
class CanvasScaler : public Component {
  public:
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

    Vec2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;

    float ScaleFor(Vec2 screen) const;
};

}  // namespace knot
