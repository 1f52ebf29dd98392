#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class Connectable;
class Rope;

// One cut of a tip: the ready-made rope between two knobs, cut `at` this
// share of its length from its start knob, `after` game seconds of normal time.
struct TipCutInfo {
    Ref<Connectable> StartCon;
    Ref<Connectable> EndCon;
    float at = 0.5f;
    float after = 0;

    // The rope while it still joins both knobs whole; null before it is made and once cut.
    Rope* WholeRope() const;
};

// A point of a rope as it hangs now, with the rope's direction there.
struct RopePoint {
    Vec2 position;
    Vec2 direction;    // unit, from the start knob's side towards the end knob's
    float length = 0;  // the whole rope's length along its pieces
};
// The point `at` (0 the start knob, 1 the end knob) along the line the rope
// is drawn through; false when the rope has nothing to measure.
bool PointAlong(const Rope& rope, float at, RopePoint& out);

}  // namespace knot
