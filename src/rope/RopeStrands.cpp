/*
 * Walks the smoothed line of `source` and lays a slanted stroke across it at each multiple of the
 * spacing.
 */
#include "rope/RopeStrands.h"

#include <algorithm>

#include "engine/render/LineRenderer.h"
#include "engine/render/QualitySettings.h"

namespace knot {

Bounds RopeStrands::bounds() const {
    LineRenderer* line = source.get();
    return line ? line->bounds() : Bounds{transform().position(), {}};
}

void RopeStrands::Draw(RenderContext& ctx) {
    LineRenderer* line = source.get();
    // A spacing of zero or less would keep `next` from advancing, and the inner loop would never
    // end.
    if (!line || line->positionCount() < 2 || spacing <= 0) return;
    SmoothPolyline(line->positions(), QualitySettings::current().lineSubdivisions, false, smooth_);
    const float half = 0.5f * span * line->startWidth * line->widthMultiplier;
    const float strokePx = std::max(width * ctx.pixelsPerUnit, 1.0f);
    const Color c = ctx.Lit(color);
    // The first stroke sits half a step in, so the knots at the ends stay clean.
    float next = spacing * 0.5f, travelled = 0;
    for (std::size_t i = 1; i < smooth_.size(); ++i) {
        Vec2 a = smooth_[i - 1].xy(), b = smooth_[i].xy();
        float len = Vec2::Distance(a, b);
        if (len <= 1e-6f) continue;
        Vec2 dir = (b - a) / len, normal{-dir.y, dir.x};
        // Distances run on across segments. With spacing 0.085 and two segments of 0.1, strokes
        // fall at 0.0425 and 0.1275; the second lies 0.0275 into the second segment.
        while (next <= travelled + len) {
            Vec2 at = a + dir * (next - travelled);
            Vec2 p0 = at - normal * half - dir * (half * slant);
            Vec2 p1 = at + normal * half + dir * (half * slant);
            const Vec2 pts[2] = {ctx.ToPixel(Vec3(p0)), ctx.ToPixel(Vec3(p1))};
            ctx.list.Stroke(pts, strokePx, c, false);
            next += spacing;
        }
        travelled += len;
    }
}

}  // namespace knot
