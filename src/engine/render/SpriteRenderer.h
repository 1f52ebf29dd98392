#pragma once
#include "engine/render/Renderer.h"

namespace knot {

// Draws a vector sprite under its transform, tinted by `color`; the outline,
// when the sprite has one, sits centred on the shape's edge.
class SpriteRenderer : public Renderer {
  public:
    Sprite sprite = Sprite::Box({1, 1});
    Color color = Color::White();
    bool flipX = false, flipY = false;

    Bounds bounds() const override;
    void Draw(RenderContext& ctx) override;

  private:
    // The transform with the flips: mirrored about the pivot.
    Affine2 Matrix() const;
    std::vector<Vec2> local_, pixels_;
};

}  // namespace knot
