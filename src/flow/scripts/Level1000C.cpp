/*
 * Requests one slide to scale 0.2 from the time manager when no ropes are left.
 */
#include "flow/scripts/Level1000C.h"

#include "flow/TimeManager.h"
#include "flow/scripts/LevelScript.h"

namespace knot {

void Level1000C::Update() {
    if (!onetime || LevelScript::RopesLeft() != 0) return;
    onetime = false;
    if (TimeManager* tm = TimeManager::Instance.get()) tm->LerpTime(0.2f, 0.15f, 2.5f);
}

}  // namespace knot
