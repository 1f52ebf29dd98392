/*
 * Tests points against a graphic's laid-out box and mixes its final colour.
 */
#include "engine/gui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/RectTransform.h"

namespace knot {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

bool Graphic::Raycast(Vec2 screen) const {
    const RectTransform* r = rectTransform();
    if (!r) return false;
    // World units under a canvas are screen pixels, so the inverse transform alone brings the
    // point into the box's space, with scale and rotation accounted for.
    Vec3 local = transform().InverseTransformPoint(Vec3{screen.x, screen.y, 0});
    return r->laidOutRect().Contains({local.x, local.y});
}

Color Graphic::DrawColor(const GuiDrawContext& ctx) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * ctx.alpha};
}

}  // namespace knot
