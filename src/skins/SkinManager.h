#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "skins/Skins.h"

namespace knot {

// Owned and current skins, and dressing every skin-bearing object.
class SkinManager : public Component {
  public:
    static inline Ref<SkinManager> Instance;

    void Awake() override { Instance = this; }
    virtual Skins GetCurrentSkin() const { return current_; }
    virtual void SetCurrentSkinAndUse(Skins skin) { current_ = skin; }
    virtual void SetAllSkins() {}

  private:
    Skins current_ = Skins::Default;
};

}  // namespace knot
