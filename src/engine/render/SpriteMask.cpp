/*
 * Registers masks while they are enabled and draws each one's sprite outline as a white fill in
 * pixel space.
 */
#include "engine/render/SpriteMask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StaticReset.h"

namespace knot {
namespace {
StaticReset resetMasks([] { SpriteMask::ResetRegistry(); });
}  // namespace

// Masks are kept apart from the drawn renderers: they draw first, into the mask.
SpriteMask::~SpriteMask() {
    // Erasing a pointer already removed by OnDisable does nothing, so both may run.
    std::erase(masks_, this);
}

void SpriteMask::OnEnable() {
    masks_.push_back(this);
}
void SpriteMask::OnDisable() {
    std::erase(masks_, this);
}

Bounds SpriteMask::bounds() const {
    return TransformBounds(transform().localToWorld(), sprite.bounds());
}

void SpriteMask::Draw(RenderContext& ctx) {
    const Affine2 toPixel = ctx.worldToPixel * transform().localToWorld();
    SpriteOutlineInPixels(sprite, toPixel, ctx.tolerance, local_, pixels_);
    // Polygon points may be concave, which a convex fill would get wrong; the other shapes are
    // convex.
    if (sprite.shape == SpriteShape::Polygon)
        ctx.list.FillPolygon(pixels_, Color::White());
    else
        ctx.list.FillConvex(pixels_, Color::White());
}

}  // namespace knot
