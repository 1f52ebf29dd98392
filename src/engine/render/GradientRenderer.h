#pragma once
#include "engine/render/SpriteRenderer.h"

namespace knot {

// A box that fades from `color` at its top to `bottomColor` at its bottom
// (skies, glows). Only the sprite's size and pivot are used; the shape is
// always a box. `color` stays the tint that others read.
class GradientRenderer : public SpriteRenderer {
  public:
    Color bottomColor = Color::Black();
    // Where between bottom (0) and top (1) the blend is half done; skies keep
    // the horizon colour low.
    float midpoint = 0.5f;

    void Draw(RenderContext& ctx) override;

    // The colour at height t (0 bottom, 1 top).
    Color ColorAt(float t) const;

  private:
    std::vector<DrawVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace knot
