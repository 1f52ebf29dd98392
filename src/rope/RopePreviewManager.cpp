/*
 * Draws the drag guide each frame while startCon is set, and takes it down on the frame of the
 * release. RopeManager sets startCon at the press; Update then calls DrawLines, which asks
 * RopeManager's static queries what blocks the way and which knob is in reach. The release is
 * handled before drawing, so a cleared startCon draws nothing in that frame.
 */
#include "rope/RopePreviewManager.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Input.h"
#include "engine/render/LineRenderer.h"
#include "flow/LevelManager.h"
#include "rope/BlockRopeVisualM.h"
#include "rope/Connectable.h"
#include "rope/KnobMask.h"
#include "rope/RopeManager.h"
#include "util/Utility.h"

namespace knot {
namespace {

// Without a level or a current rope manager the mask is 0.
std::uint32_t CurrentImpassableLayers() {
    LevelManager* lm = LevelManager::Instance.get();
    RopeManager* rm = lm ? lm->CurrentRopeManager.get() : nullptr;
    return rm ? rm->ImpassableLayers : 0;
}

GameObject* OwnerObject(const Connectable* con) {
    Rigidbody2D* rb = con ? con->OwenerRigid.get() : nullptr;
    return rb ? &rb->gameObject() : nullptr;
}

void SetPoints(LineRenderer& line, Vec3 a, Vec3 b) {
    line.SetPositionCount(2);
    line.SetPosition(0, a);
    line.SetPosition(1, b);
}

}  // namespace

void RopePreviewManager::Awake() {
    Instance = this;
}

void RopePreviewManager::ShowPre(Connectable* startCon_) {
    startCon = startCon_;
}

// The list is kept, and entries whose marker is gone are skipped; DrawLines empties it afterwards.
void RopePreviewManager::RestoreReded() {
    for (auto& b : RededBlocks)
        if (BlockRopeVisualM* m = b.get()) m->OriginalVisuals();
}

void RopePreviewManager::Update() {
    // This object outlives levels, so markers from a level that has ended are dropped.
    if (!LevelManager::Instance && !RededBlocks.empty()) RededBlocks = {};
    if (Input::GetMouseButtonUp(0)) {
        startCon.reset();
        if (KnobMask* mask = KnobMask::Instance.get()) mask->ShowHide(false);
        if (Transform* parent = toMouseLineParent.get()) parent->gameObject().SetActive(false);
        if (LineRenderer* line = toConLine.get()) line->SetPositionCount(0);
        RestoreReded();
    }
    if (startCon) {
        if (KnobMask* mask = KnobMask::Instance.get()) mask->ShowHide(true);
        DrawLines();
    }
}

void RopePreviewManager::DrawLines() {
    if (Transform* parent = toMouseLineParent.get()) parent->gameObject().SetActive(true);
    Connectable* start = startCon.get();
    const std::uint32_t layers = CurrentImpassableLayers();
    const Vec2 P = Utility::GetInputMousePosWorldPos();
    const Vec2 S = start->position();
    // endCon still holds the previous pick here, as it is renewed at the end of this method. Its
    // body is a goal, not an obstacle.
    GameObject* endBody = OwnerObject(endCon.get());
    auto blocks = [&](const std::vector<GameObject*>& bodies) {
        for (GameObject* b : bodies)
            if (!endBody || b != endBody) return true;
        return false;
    };

    // Restoring first lets a body that no longer blocks regain its looks.
    RestoreReded();
    RededBlocks = {};
    // Bodies without a marker are passed over; the first marked one is reddened and ends the
    // search.
    for (GameObject* body : RopeManager::GetPathBlocks(layers, S, P, start)) {
        if (endBody && body == endBody) continue;
        if (auto* marker = body->GetComponent<BlockRopeVisualM>()) {
            RededBlocks.push_back(marker);
            marker->BlockedVisuals();
            break;
        }
    }

    const int n = static_cast<int>(toMouseLines.size());
    bool red = false;
    // Each dash covers 1/n of the way: with n = 4, S = (0,0) and P = (8,0), dash 1 runs from (2,0)
    // to (4,0). Once red is set it stays set and no further casts are made. A missing dash is
    // still tested, so a block there colours the later ones.
    for (int i = 0; i < n; ++i) {
        LineRenderer* dash = toMouseLines[static_cast<std::size_t>(i)].get();
        Vec2 a = S + (P - S) * (static_cast<float>(i) / static_cast<float>(n));
        Vec2 b = S + (P - S) * (static_cast<float>(i + 1) / static_cast<float>(n));
        red = red || blocks(RopeManager::GetPathBlocks(layers, a, b, start));
        if (!dash) continue;
        SetPoints(*dash, Vec3(a), Vec3(b));
        dash->startColor = dash->endColor = red ? kBlockedColor : kClearColor;
    }

    endCon = RopeManager::GetNearestClearPathCon(start, layers);
    if (LineRenderer* line = toConLine.get()) {
        if (Connectable* end = endCon.get())
            SetPoints(*line, Vec3(S), Vec3(end->position()));
        else
            line->SetPositionCount(0);
    }
}

}  // namespace knot
