#pragma once
#include <vector>

#include "engine/gui/Graphic.h"
#include "engine/render/Sprite.h"

namespace knot {

// A vector shape stretched over its box: the sprite's shape (a box, a
// rounded box whose corner radius is in canvas units, a circle that becomes
// an ellipse, a capsule, or polygon points fitted to the box) with its
// outline, tinted by `color`. A filled image shows only the `fillAmount`
// part of the shape: a bar growing from one edge, or a pie sweeping from one
// side around the centre.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
    enum Origin { Left = 0, Right = 1, Bottom = 0, Top = 1 };
    enum RadialOrigin { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

    Sprite sprite = Sprite::Box({1, 1});
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    // Keeps a polygon sprite's proportions inside the box.
    bool preserveAspect = false;

    void Populate(GuiDrawContext& ctx) override;

    // The shape's outline in local space, before any fill.
    void Outline(float pixelsPerUnit, float tolerance, std::vector<Vec2>& out) const;

  private:
    std::vector<Vec2> local_, shown_, pixels_;
};

}  // namespace knot
