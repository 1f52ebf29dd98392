#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The rope previews of the drawing phase, among them the reddened blockers.
class RopePreviewManager : public Component {
  public:
    static inline Ref<RopePreviewManager> Instance;

    void Awake() override { Instance = this; }
    virtual void ClearRededList() {}
};

}  // namespace knot
