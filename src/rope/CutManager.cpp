#include "rope/CutManager.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Input.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/Rope.h"
#include "rope/RopeInput.h"
#include "rope/RopeManager.h"
#include "rope/RopePiece.h"
#include "util/Utility.h"

namespace knot {
namespace {

bool Same(Vec2 a, Vec2 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}

}  // namespace

void CutManager::Awake() {
    Instance = this;
}

void CutManager::LateUpdate() {
    LevelManager* lm = LevelManager::Instance.get();
    if (!lm || !lm->CanCut || lm->LevelState() != LevelStates::PlayingNormalTime) return;
    if (RopeManager* rm = lm->CurrentRopeManager.get(); rm && rm->IsDrawing()) return;
    if (!Input::GetMouseButton(0) || RopeInput::PointerOverUI()) {
        lastTouchPos = kNoPosition;
        return;
    }
    currentTouchPos = Utility::GetInputMousePosWorldPos();
    GameManager* gm = GameManager::Instance.get();
    if (gm && !Same(currentTouchPos, lastTouchPos) && !Same(lastTouchPos, kNoPosition)) {
        Physics2D& physics = Physics2D::Get();
        physics.queriesHitTriggers = true;
        auto hits = physics.RaycastAll(lastTouchPos, currentTouchPos - lastTouchPos,
                                       Vec2::Distance(lastTouchPos, currentTouchPos), gm->RopeLayer);
        std::vector<Ref<Rope>> cut;
        for (const RaycastHit2D& hit : hits) {
            auto* piece = hit.transform->gameObject().GetComponent<RopePiece>();
            Rope* rope = piece ? piece->ParentRope.get() : nullptr;
            if (!rope) continue;
            bool already = false;
            for (auto& r : cut)
                already = already || r.get() == rope;
            if (already) continue;
            cut.push_back(rope);
            rope->Cut({piece});
        }
    }
    lastTouchPos = currentTouchPos;
}

}  // namespace knot
