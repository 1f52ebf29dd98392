#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The page that offers a newer version of the game.
class UIGameUpdate : public Component {
  public:
    static inline Ref<UIGameUpdate> Instance;

    void Awake() override { Instance = this; }
    virtual void ShowHide(bool /*show*/) {}
    virtual void ShowUpdateFailedMassage() {}
};

}  // namespace knot
