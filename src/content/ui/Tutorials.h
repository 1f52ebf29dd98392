#pragma once

namespace knot {

class ArrowPointer;
class Connectable;
class HowTo;
class HowToRopeCount;
class Transform;

// The tutorial pieces a level can carry, built into the scene being built.
// Each makes its own interface canvas; call them after the level's knobs and
// bodies exist.

// A hand that slides from one knob to the other in a loop, with a trail,
// showing how a rope is drawn. Null (with a log line) when a knob is missing.
HowTo* CreateHowTo(Connectable* from, Connectable* to, float durationOfMove = 1);

// An arrow at the screen edge that points at `target` while it is out of
// view, and goes for good once it comes near. Margins are screen pixels.
ArrowPointer* CreateArrowPointer(Transform* target, float topDownBorderMargin = 400,
                                 float sideBorderMargin = 200);

// The one-time lesson on the rope counter: the screen darkens, a ring circles
// the HUD's rope counter and every knob is blocked for 4 seconds.
HowToRopeCount* CreateHowToRopeCount();

}  // namespace knot
