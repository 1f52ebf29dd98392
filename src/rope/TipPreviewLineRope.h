#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "rope/TipRopeInfo.h"

namespace knot {

class LineRenderer;

// The hint line of one tip rope, shown while the level still accepts ropes.
class TipPreviewLineRope : public Component {
  public:
    TipRopeInfo ti;
    bool hasTip = false;  // ti has been given
    Ref<LineRenderer> lineRenderer;
    float AlphaForAnimation = 1;

    void Init(const TipRopeInfo& ti_) {
        ti = ti_;
        hasTip = true;
    }

    void Update() override;
};

}  // namespace knot
