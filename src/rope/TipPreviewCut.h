#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "rope/TipCutInfo.h"

namespace knot {

class LineRenderer;

// The hint of one tip cut: a short red slash across the ready-made rope at
// the point to swipe, shown while that rope still hangs whole.
class TipPreviewCut : public Component {
  public:
    TipCutInfo ti;
    bool hasTip = false;  // ti has been given
    Ref<LineRenderer> lineRenderer;
    float halfLength = 0.35f;  // world units on each side of the rope

    void Init(const TipCutInfo& ti_) {
        ti = ti_;
        hasTip = true;
    }

    // After the ropes have moved and drawn themselves.
    void LateUpdate() override;
};

}  // namespace knot
