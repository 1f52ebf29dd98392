#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class SpriteRenderer;

// On an impassable body: turns its sprites to the blocked colour while a rope
// preview runs into it, and back.
class BlockRopeVisualM : public Component {
  public:
    std::vector<Ref<SpriteRenderer>> sps;
    Color blockedColor{0.85f, 0.2f, 0.2f, 1};
    std::vector<Color> originalColor;
    bool firsttime = true;

    void BlockedVisuals();
    void OriginalVisuals();

    void Start() override;
};

}  // namespace knot
