/*
 * While the level has ropes left, this stretches a line between the tip's two knobs each update,
 * following them as they move.
 */
#include "rope/TipPreviewLineRope.h"

#include "engine/render/LineRenderer.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"

namespace knot {

void TipPreviewLineRope::Update() {
    LevelManager* lm = LevelManager::Instance.get();
    LineRenderer* line = lineRenderer.get();
    if (!hasTip || !lm || !line) return;
    RopeManager* rm = lm->CurrentRopeManager.get();
    // Without a manager the line stays drawn; only a count of zero empties it.
    if (rm && rm->RopeCount == 0) {
        line->SetPositionCount(0);
        return;
    }
    Connectable* s = ti.StartCon.get();
    Connectable* e = ti.EndCon.get();
    if (!s || !e) return;
    line->SetPositionCount(2);
    line->SetPosition(0, s->transform().position());
    line->SetPosition(1, e->transform().position());
    // Keeps the hue, replaces only the alpha.
    Color c = line->startColor;
    c.a = AlphaForAnimation;
    line->startColor = line->endColor = c;
}

}  // namespace knot
