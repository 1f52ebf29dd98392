#include "rope/TipCutInfo.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"

namespace knot {

Rope* TipCutInfo::WholeRope() const {
    const Connectable* s = StartCon.get();
    const Connectable* e = EndCon.get();
    if (!s || !e) return nullptr;
    Rope* rope = s->connectedRope.get();
    if (rope && rope->startCon.get() == s && rope->endCon.get() == e) return rope;
    // A knob remembers only the last rope tied to it, so one that holds two
    // ropes points at the other: ask the ropes. A cut gives each half a loose
    // knob at the cut, so a rope still running from s to e is whole.
    for (Rope* r : FindObjectsOfType<Rope>(false))
        if (r->startCon.get() == s && r->endCon.get() == e) return r;
    return nullptr;
}

bool PointAlong(const Rope& rope, float at, RopePoint& out) {
    const Connectable* s = rope.startCon.get();
    const Connectable* e = rope.endCon.get();
    if (!s || !e) return false;
    // The same points the rope's line is drawn through.
    std::vector<Vec2> points{s->position()};
    for (const Ref<RopePiece>& p : rope.ropePieces)
        if (const RopePiece* piece = p.get()) {
            const Rigidbody2D* rb = piece->Rigid.get();
            points.push_back(rb && rb->body() ? rb->position() : piece->transform().position().xy());
        }
    points.push_back(e->position());
    float length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += Vec2::Distance(points[i - 1], points[i]);
    if (length <= 1e-6f) return false;
    out.length = length;
    float left = std::clamp(at, 0.0f, 1.0f) * length;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float step = Vec2::Distance(points[i - 1], points[i]);
        if (step <= 1e-6f) continue;
        out.direction = (points[i] - points[i - 1]) / step;
        out.position = points[i - 1] + out.direction * std::min(left, step);
        if (left <= step) return true;
        left -= step;
    }
    return true;
}

}  // namespace knot
