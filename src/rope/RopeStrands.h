#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace knot {

class LineRenderer;

// The twist of a laid rope: short slanted strokes at even steps along the
// line that `source` draws, so the rope reads as braided fibre, not a tube.
class RopeStrands : public Renderer {
  public:
    Ref<LineRenderer> source;
    float spacing = 0.085f;  // world units between strokes along the rope
    float width = 0.013f;    // stroke width, world units
    float span = 0.95f;      // stroke length as a share of the rope's width
    float slant = 0.9f;      // along-rope lean of a stroke per unit of its length
    Color color{0.40f, 0.25f, 0.12f, 0.6f};

    Bounds bounds() const override;
    void Draw(RenderContext& ctx) override;

  private:
    std::vector<Vec3> smooth_;
};

}  // namespace knot
