#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class BlockRopeVisualM;
class Connectable;
class LineRenderer;
class Transform;

// What the player sees while dragging from a start knob: a dashed guide to
// the pointer that turns red from its first blocked dash, the nearest
// blocking body reddened, and a solid line to the knob the rope would end on.
// Lives in the main scene, across levels.
class RopePreviewManager : public Component {
  public:
    static inline Ref<RopePreviewManager> Instance;

    Ref<LineRenderer> toConLine;
    Ref<Transform> toMouseLineParent;
    std::vector<Ref<LineRenderer>> toMouseLines;
    Ref<Connectable> startCon;
    Ref<Connectable> endCon;
    std::vector<Ref<Connectable>> tempCon;
    std::vector<Ref<BlockRopeVisualM>> RededBlocks;

    static constexpr Color kBlockedColor{0.68f, 0.09f, 0.09f, 1};
    static constexpr Color kClearColor{1, 1, 1, 0.25f};

    bool IsShowingPreview() const { return static_cast<bool>(startCon); }
    void ClearRededList() { RededBlocks = {}; }
    void ShowPre(Connectable* startCon_);

    void Awake() override;
    void Update() override;

  private:
    void DrawLines();
    void RestoreReded();
};

}  // namespace knot
