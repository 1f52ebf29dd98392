#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The global bar with the coin counter.
class UIGlobal : public Component {
  public:
    static inline Ref<UIGlobal> Instance;

    void Awake() override { Instance = this; }
    virtual void SetMoneyBar(int /*amount*/, bool /*lerp*/) {}
};

}  // namespace knot
