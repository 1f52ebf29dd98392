/*
 * Follows the held pointer from frame to frame and cuts the ropes that its latest segment crosses.
 * Each stroke needs a previous point, so the first frame of a press just records one. Hits are
 * gathered into a list before the first cut, because cutting changes which rope a piece belongs
 * to.
 */
#include "rope/CutManager.h"

#include <utility>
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

// Compares squared lengths: 1e-10 means points closer than about 0.00001 units count as equal, so
// a resting pointer casts no ray.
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
        // Forgetting the point on release keeps the next press from cutting along a line from
        // where the last one ended.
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
        // Ropes are taken as they were before this stroke: the second half
        // that a cut makes is the same rope to the player, and is not cut
        // again where the stroke crosses it further on.
        std::vector<std::pair<Ref<Rope>, Ref<RopePiece>>> cuts;
        for (const RaycastHit2D& hit : hits) {
            auto* piece = hit.transform->gameObject().GetComponent<RopePiece>();
            Rope* rope = piece ? piece->ParentRope.get() : nullptr;
            if (!rope) continue;
            bool already = false;
            // A stroke may hit several pieces of one rope; the first hit in the list is kept and
            // the others are dropped.
            for (auto& c : cuts)
                already = already || c.first.get() == rope;
            if (!already) cuts.emplace_back(rope, piece);
        }
        // Checked again at the moment of cutting: a piece that has since left this rope would make
        // Cut fail with a logged error.
        for (auto& [rope, piece] : cuts)
            if (rope && piece && piece->ParentRope.get() == rope.get()) rope->Cut({piece});
    }
    lastTouchPos = currentTouchPos;
}

}  // namespace knot
