#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The level's rope drawing: how many ropes the player may still draw.
class RopeManager : public Component {
  public:
    static inline Ref<RopeManager> Instance;
    int RopeCount = 1;

    void Awake() override { Instance = this; }
};

}  // namespace knot
