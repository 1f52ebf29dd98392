/*
 * Places a vector sprite in the world and paints it into the frame's draw list. Both bounds() and
 * Draw build on Matrix(), so a flip moves the reported box and the picture together. Draw turns
 * the shape into pixel points once, then fills and strokes those same points.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace knot {

SpriteRenderer* SpriteRenderer::CreateChild(Transform& parent, const std::string& name, Sprite sprite,
                                            Color color, int order, Vec3 local, float rotationZ) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(local);
    go->transform().SetLocalRotationZ(rotationZ);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return r;
}

Affine2 SpriteRenderer::Matrix() const {
    Affine2 m = transform().localToWorld();
    // Negating the image of the local x axis mirrors the shape about the pivot, since the
    // translation is left alone.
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
    SpriteOutlineInPixels(sprite, toPixel, ctx.tolerance, local_, pixels_);
    const Color fill = ctx.Lit(color);
    if (sprite.shape == SpriteShape::Polygon)
        ctx.list.FillPolygon(pixels_, fill);
    else
        ctx.list.FillConvex(pixels_, fill);
    if (sprite.outlineWidth > 0) {
        Color line = sprite.outlineColor;
        line.a *= color.a;
        // The root of the determinant's size is the mean scale: 2 by 8 pixels per unit gives a
        // factor of 4.
        float width =
            sprite.outlineWidth * std::sqrt(std::fabs(toPixel.a * toPixel.d - toPixel.b * toPixel.c));
        ctx.list.Stroke(pixels_, width, ctx.Lit(line), true);
    }
}

}  // namespace knot
