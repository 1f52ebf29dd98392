#pragma once
#include "engine/core/Math.h"
#include "flow/FlowTypes.h"

namespace knot {

class Connectable;
class GameObject;
template <class T>
class Ref;

// What the level scripts read of the loaded level.
namespace LevelScript {

// The ropes the player may still draw; -1 while no level or rope manager is live.
int RopesLeft();
// The loaded level's phase; StartingScene while no level is live.
LevelStates State();
bool HasLevel();
// Shows or hides an object the script may not have been given.
void SetShown(const Ref<GameObject>& object, bool show);
// Puts an object at a screen point (pixels, origin bottom-left) moved by
// `layoutOffset` in its canvas's units (pixels of the 1080 x 1920 layout the
// interface is drawn for, so the offset keeps its share of any screen). An
// interface box keeps the move: its layout would otherwise put it back.
void MoveToScreenPoint(GameObject& object, Vec2 screen, Vec2 layoutOffset = {});

}  // namespace LevelScript

// Hiding a knob takes its marker, its touch circle and its component out of
// play; showing it again puts them back, the marker only where a rope may
// still go.
namespace KnobVisibility {
bool IsShown(const Connectable& c);
void Hide(Connectable& c);
void Show(Connectable& c);
}  // namespace KnobVisibility

}  // namespace knot
