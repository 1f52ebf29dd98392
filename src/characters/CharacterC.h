#pragma once
#include "characters/Health.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// A ragdoll character: one to be saved, or a bad guy that must not survive.
class CharacterC : public Component {
  public:
    bool IsBadGuy = false;
    Ref<Health> Health_;

    bool IsAlive() const { return Health_ && Health_->isAlive; }
};

}  // namespace knot
