#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

// The level's HUD, as the level flow drives it: the tap-to-start panel and
// the in-level controls.
class UIGameHud : public Component {
  public:
    static inline Ref<UIGameHud> Instance;

    void Awake() override { Instance = this; }
    virtual void ShowGameHudStuff(bool /*show*/) {}
    virtual void ShowTapToStartContainer(bool /*show*/) {}
    virtual void ShowTapToStartButton(bool /*showtaptostart*/, bool /*showExit*/) {}
    virtual void SetButtonColors(Color /*c*/) {}
};

}  // namespace knot
