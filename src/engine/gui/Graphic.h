#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace knot {

class Canvas;
class RectTransform;

// What a graphic draws with: the frame, the mapping from the graphic's local
// space to pixels of the drawable (origin top-left), and what the canvas
// adds to every colour.
struct GuiDrawContext {
    DrawList& list;
    Affine2 localToPixel;
    float scale = 1;          // pixels per canvas unit
    float alpha = 1;          // from the canvas groups above
    float tolerance = 0.25f;  // curve flattening error in pixels

    Vec2 ToPixel(Vec2 local) const {
        Vec3 p = localToPixel.Apply(Vec3{local.x, local.y, 0});
        return {p.x, p.y};
    }
};

// Base of everything a canvas draws: a colour and whether it catches
// pointer rays. It needs a RectTransform on its object for its box.
class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest canvas at or above this object, or none.
    Canvas* canvas() const;

    // Appends this frame's triangles; called only while active and enabled.
    virtual void Populate(GuiDrawContext&) {}
    // Whether a screen point (pixels, origin bottom-left) falls in the box.
    virtual bool Raycast(Vec2 screen) const;

    // A button's state colour, multiplied into `color` when drawn, so that
    // the game's own colour survives the button being pressed.
    void SetTint(Color tint) { tint_ = tint; }
    Color tint() const { return tint_; }
    // `color` with the tint and the context's alpha.
    Color DrawColor(const GuiDrawContext& ctx) const;

  private:
    Color tint_ = Color::White();
};

}  // namespace knot
