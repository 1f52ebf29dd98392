#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace knot {

// A picture: its size in world units at scale 1, and the pivot as a
// fraction of that size (0.5, 0.5 is the centre).
struct Sprite {
    std::string name;
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};

    // Local-space box of the picture.
    Bounds bounds() const {
        Vec3 center{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0};
        return {center, {size.x * 0.5f, size.y * 0.5f, 0}};
    }
};

// Base of everything drawn in the world; its bounds are world-space.
class Renderer : public Component {
  public:
    int sortingOrder = 0;
    virtual Bounds bounds() const { return {transform().position(), {}}; }
};

}  // namespace knot
