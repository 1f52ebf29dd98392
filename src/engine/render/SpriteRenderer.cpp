#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace knot {

Affine2 SpriteRenderer::Matrix() const {
    Affine2 m = transform().localToWorld();
    if (flipX) {
        m.a = -m.a;
        m.b = -m.b;
    }
    if (flipY) {
        m.c = -m.c;
        m.d = -m.d;
    }
    return m;
}

Bounds SpriteRenderer::bounds() const {
    Bounds b = TransformBounds(Matrix(), sprite.bounds());
    // The outline reaches half its width past the shape.
    float grow = sprite.outlineWidth * 0.5f;
    if (grow > 0) {
        Vec3 s = transform().lossyScale();
        b.extents.x += grow * std::fabs(s.x);
        b.extents.y += grow * std::fabs(s.y);
    }
    return b;
}

void SpriteRenderer::Draw(RenderContext& ctx) {
    const Affine2 toPixel = ctx.worldToPixel * Matrix();
    // Flatten curves for the larger on-screen axis, so a stretched circle stays round enough.
    float sx = std::sqrt(toPixel.a * toPixel.a + toPixel.b * toPixel.b);
    float sy = std::sqrt(toPixel.c * toPixel.c + toPixel.d * toPixel.d);
    SpriteOutline(sprite, std::max(sx, sy), ctx.tolerance, local_);
    pixels_.resize(local_.size());
    for (std::size_t i = 0; i < local_.size(); ++i) {
        Vec3 p = toPixel.Apply(Vec3{local_[i].x, local_[i].y, 0});
        pixels_[i] = {p.x, p.y};
    }
    const Color fill = ctx.Lit(color);
    if (sprite.shape == SpriteShape::Polygon)
        ctx.list.FillPolygon(pixels_, fill);
    else
        ctx.list.FillConvex(pixels_, fill);
    if (sprite.outlineWidth > 0) {
        Color line = sprite.outlineColor;
        line.a *= color.a;
        float width =
            sprite.outlineWidth * std::sqrt(std::fabs(toPixel.a * toPixel.d - toPixel.b * toPixel.c));
        ctx.list.Stroke(pixels_, width, ctx.Lit(line), true);
    }
}

}  // namespace knot
