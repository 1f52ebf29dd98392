#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

enum class HellFireState : std::int32_t { Spikes = 0, HellFire = 1, HellFire_Spkies = 2 };

// The level's backdrop and bottom hazard.
class EnvC : public Component {
  public:
    static inline Ref<EnvC> Instance;

    void Awake() override { Instance = this; }
    virtual void ShowGreenScreen(bool /*show*/) {}
    virtual void ShowHellFire(HellFireState /*state*/) {}
};

}  // namespace knot
