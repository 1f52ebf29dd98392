#pragma once
#include <string>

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

    // A new child object of `parent` showing `sprite`: how scenes lay their pictures.
    static SpriteRenderer* CreateChild(Transform& parent, const std::string& name, Sprite sprite, Color color,
                                       int order, Vec3 local = {}, float rotationZ = 0);

  private:
    // The transform with the flips: mirrored about the pivot.
    Affine2 Matrix() const;
    std::vector<Vec2> local_, pixels_;
};

}  // namespace knot
