#pragma once
#include "flow/FlowTypes.h"

namespace knot {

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

}  // namespace LevelScript

}  // namespace knot
