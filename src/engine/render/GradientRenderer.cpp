/*
 * Fills the sprite's box with a stack of thin strips whose row colours follow a curved blend,
 * since plain interpolation between top and bottom could only give a straight one.
 */
#include "engine/render/GradientRenderer.h"

#include <algorithm>
#include <cmath>

namespace knot {

Color GradientRenderer::ColorAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    // Bend t so that it passes 0.5 at the midpoint, then ease for a soft blend.
    const float m = std::clamp(midpoint, 0.01f, 0.99f);
    // The exponent solves m^e = 0.5: a midpoint of 0.25 gives e = 0.5, so t = 0.25 bends to 0.5.
    // Clamping m away from 1 keeps the divisor from being zero.
    const float bent = std::pow(t, std::log(0.5f) / std::log(m));
    const float eased = bent * bent * (3 - 2 * bent);
    return Color::Lerp(bottomColor, color, eased);
}

void GradientRenderer::Draw(RenderContext& ctx) {
    constexpr int kBands = 24;
    const Affine2 toPixel = ctx.worldToPixel * transform().localToWorld();
    const Bounds b = sprite.bounds();
    const float x0 = b.center.x - b.extents.x, x1 = b.center.x + b.extents.x;
    const float y0 = b.center.y - b.extents.y, y1 = b.center.y + b.extents.y;
    vertices_.clear();
    indices_.clear();
    for (int i = 0; i <= kBands; ++i) {
        const float t = static_cast<float>(i) / kBands;
        const float y = y0 + (y1 - y0) * t;
        const Color c = ctx.Lit(ColorAt(t));
        for (float x : {x0, x1}) {
            const Vec3 p = toPixel.Apply(Vec3{x, y, 0});
            vertices_.push_back({p.x, p.y, c});
        }
        if (i > 0) {
            const int a = 2 * (i - 1);
            // Each row adds its left vertex, then its right, so a and a + 1 belong to the row
            // below.
            indices_.insert(indices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    ctx.list.AddTriangles(vertices_, indices_);
}

}  // namespace knot
