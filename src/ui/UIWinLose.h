#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The level's win and lose screen, as the scripted levels reach it: the
// pause between its two phases.
class UIWinLose : public Component {
  public:
    static inline Ref<UIWinLose> Instance;

    float DelayToshowPhase2 = 2.5f;  // seconds of game time

    void Awake() override { Instance = this; }
};

}  // namespace knot
