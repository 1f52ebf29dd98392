/*
 * Turns a list of points into one stroked line whose width and colour change along its length.
 * Draw passes the points through up to two optional stages, smoothing and then the local-to-world
 * transform, each writing to its own scratch vector. DrawGradientLine then converts the result to
 * pixels and hands it to the draw list.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"

namespace knot {

void LineRenderer::SetPositionCount(int count) {
    count = std::max(count, 0);
    Vec3 fill = positions_.empty() ? Vec3{} : positions_.back();
    positions_.resize(static_cast<std::size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer on '", name(), "': position ", index, " is outside 0..",
                   positionCount() - 1);
        return;
    }
    positions_[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<std::size_t>(index)];
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return {transform().position(), {}};
    // World-space points are taken as they are; local ones are moved first, so the box is in world
    // space either way.
    Affine2 m = useWorldSpace ? Affine2{} : transform().localToWorld();
    Vec3 lo = m.Apply(positions_[0]), hi = lo;
    for (Vec3 p : positions_) {
        Vec3 w = m.Apply(p);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    // Half the widest width, added after the transform because Draw does not scale widths by the
    // transform either.
    float pad = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    Vec3 ext = (hi - lo) * 0.5f + Vec3{pad, pad, 0};
    return {(lo + hi) * 0.5f, ext};
}

void SmoothPolyline(std::span<const Vec3> in, int subdivisions, bool closed, std::vector<Vec3>& out) {
    out.clear();
    const std::size_t n = in.size();
    // Two points have no bend to round, so short input is copied unchanged.
    if (n < 3 || subdivisions <= 0) {
        out.assign(in.begin(), in.end());
        return;
    }
    auto at = [&](std::ptrdiff_t i) -> Vec3 {
        std::ptrdiff_t m = static_cast<std::ptrdiff_t>(n);
        // The remainder of a negative number is negative in C++, hence the second step: with four
        // points, i = -1 gives -1, then 3, the last point.
        if (closed) return in[static_cast<std::size_t>(((i % m) + m) % m)];
        return in[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, m - 1))];
    };
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        auto i = static_cast<std::ptrdiff_t>(s);
        Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // t stops short of 1 because the next segment begins with that point. With 3 subdivisions
        // it takes 0, 0.25, 0.5 and 0.75, so four open points become 3 * 4 + 1 = 13.
        for (int k = 0; k <= subdivisions; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(subdivisions + 1);
            float t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                           (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
                          0.5f);
        }
    }
    // No segment follows the last one of an open line, so its end point is added here; a closed
    // line returns to its first point instead.
    if (!closed) out.push_back(in[n - 1]);
}

void DrawGradientLine(RenderContext& ctx, std::span<const Vec3> world, float startWidth, float endWidth,
                      Color startColor, Color endColor, bool closed, int capVertices,
                      std::vector<Vec2>& points, std::vector<float>& widths, std::vector<Color>& colors) {
    const std::size_t n = world.size();
    points.resize(n);
    widths.resize(n);
    colors.resize(n);
    if (n < 2) return;
    float total = 0;
    for (std::size_t i = 1; i < n; ++i)
        total += (world[i].xy() - world[i - 1].xy()).magnitude();
    float along = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) along += (world[i].xy() - world[i - 1].xy()).magnitude();
        // Points that all coincide have no length to divide by, and take the start width and
        // colour. A loop's closing segment is not part of the total, so the last listed point is
        // at t = 1.
        float t = total > 0 ? along / total : 0;
        points[i] = ctx.ToPixel(world[i]);
        widths[i] = Mathf::Lerp(startWidth, endWidth, t) * ctx.pixelsPerUnit;
        colors[i] = ctx.Lit(Color::Lerp(startColor, endColor, t));
    }
    if (capVertices > 0) {
        float half = std::max(widths.front(), widths.back()) * 0.5f;
        // The caller's count is a minimum: a line wide on screen gets as many segments as its
        // larger end needs to look round.
        capVertices = std::max(capVertices, ArcSegments(half, 3.14159265f, ctx.tolerance));
    }
    ctx.list.Stroke(points, widths, colors, closed, capVertices);
}

void LineRenderer::Draw(RenderContext& ctx) {
    if (positions_.size() < 2) return;
    const std::vector<Vec3>* src = &positions_;
    if (smooth) {
        SmoothPolyline(positions_, QualitySettings::current().lineSubdivisions, loop, smoothed_);
        src = &smoothed_;
    }
    if (!useWorldSpace) {
        Affine2 m = transform().localToWorld();
        world_.clear();
        for (Vec3 p : *src)
            world_.push_back(m.Apply(p));
        // The source may be smoothed_ at this point, which is why the transformed points need a
        // separate vector.
        src = &world_;
    }
    DrawGradientLine(ctx, *src, startWidth * widthMultiplier, endWidth * widthMultiplier, startColor,
                     endColor, loop, numCapVertices, points_, widths_, colors_);
}

}  // namespace knot
