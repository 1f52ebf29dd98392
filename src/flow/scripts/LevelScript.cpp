#include "flow/scripts/LevelScript.h"

#include "engine/core/GameObject.h"
#include "flow/LevelManager.h"
#include "rope/RopeManager.h"

namespace knot::LevelScript {

int RopesLeft() {
    LevelManager* lm = LevelManager::Instance.get();
    RopeManager* rm = lm ? lm->CurrentRopeManager.get() : nullptr;
    return rm ? rm->RopeCount : -1;
}

LevelStates State() {
    LevelManager* lm = LevelManager::Instance.get();
    return lm ? lm->LevelState() : LevelStates::StartingScene;
}

bool HasLevel() {
    return static_cast<bool>(LevelManager::Instance);
}

void SetShown(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

}  // namespace knot::LevelScript
