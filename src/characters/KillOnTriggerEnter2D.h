#pragma once
#include "characters/DeathInfo.h"
#include "engine/core/Component.h"

namespace knot {

class Collider2D;

// A kill zone (fire): while on, whatever enters its trigger dies, a limb
// taking its character with it.
class KillOnTriggerEnter2D : public Component {
  public:
    bool isOn = false;
    DeathTypes deathType = DeathTypes::Burning;

    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace knot
