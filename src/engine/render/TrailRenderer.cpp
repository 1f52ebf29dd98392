#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"

namespace knot {

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail switched back on starts where the object is, not where it left off.
    points_.clear();
}

void TrailRenderer::Expire() {
    while (!points_.empty() && Time::time - points_.front().born > time)
        points_.pop_front();
}

void TrailRenderer::LateUpdate() {
    Expire();
    if (!emitting) return;
    Vec3 head = transform().position();
    float minDistance = std::max(minVertexDistance, 0.0f);
    if (points_.empty() || Vec3::Distance(points_.back().position, head) >= minDistance)
        points_.push_back({head, Time::time});
}

Bounds TrailRenderer::bounds() const {
    Vec3 lo = transform().position(), hi = lo;
    for (const Point& p : points_) {
        lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y), std::min(lo.z, p.position.z)};
        hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y), std::max(hi.z, p.position.z)};
    }
    float pad = std::max(startWidth, endWidth) * 0.5f;
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vec3{pad, pad, 0}};
}

void TrailRenderer::Draw(RenderContext& ctx) {
    // Newest first, so the gradient's start sits at the head; the head follows the object between points.
    world_.clear();
    if (emitting) world_.push_back(transform().position());
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        world_.push_back(it->position);
    if (world_.size() < 2) return;
    DrawGradientLine(ctx, world_, startWidth, endWidth, startColor, endColor, false, numCapVertices, pixels_,
                     widths_, colors_);
}

}  // namespace knot
