#pragma once
#include "engine/gui/Text.h"
#include "engine/render/Renderer.h"

namespace knot {

// A text in the world: a TextStyle whose `fontSize` is in world units (the
// height of a line), laid out in a box `boxSize` world units wide and high
// around the object's position by `pivot` (0 wide: one line per paragraph,
// unwrapped). Drawn with the world's renderers at the screen's pixel size.
class TextRenderer : public Renderer, public TextStyle {
  public:
    Color color = Color::White();
    Vec2 boxSize{0, 0};
    Vec2 pivot{0.5f, 0.5f};

    TextRenderer() {
        fontSize = 0.5f;
        alignment = TextAnchor::MiddleCenter;
    }

    Bounds bounds() const override;
    void Draw(RenderContext& ctx) override;

  private:
    Layout layout_;
};

}  // namespace knot
