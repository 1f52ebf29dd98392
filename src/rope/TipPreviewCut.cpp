/*
 * Each late update draws a tip's slash as a two-point line, or empties it when no whole rope can
 * be measured.
 */
#include "rope/TipPreviewCut.h"

#include "engine/render/LineRenderer.h"
#include "rope/Rope.h"

namespace knot {

void TipPreviewCut::LateUpdate() {
    LineRenderer* line = lineRenderer.get();
    if (!hasTip || !line) return;
    const Rope* rope = ti.WholeRope();
    RopePoint point;
    if (!rope || !PointAlong(*rope, ti.at, point)) {
        line->SetPositionCount(0);
        return;
    }
    // Quarter turn: direction (1, 0) gives (0, halfLength).
    const Vec2 across = Vec2{-point.direction.y, point.direction.x} * halfLength;
    line->SetPositionCount(2);
    line->SetPosition(0, Vec3(point.position + across));
    line->SetPosition(1, Vec3(point.position - across));
}

}  // namespace knot
