#pragma once
#include "characters/DeathInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class Collider2D;
class GameObject;

// A kill zone (fire): while on, whatever enters its trigger dies, a limb
// taking its character with it.
class KillOnTriggerEnter2D : public Component {
  public:
    bool isOn = false;
    DeathTypes deathType = DeathTypes::Burning;
    // The flames' pictures: a fire that is off must not look lit.
    Ref<GameObject> flames;

    // Switches the zone and shows or hides its flames.
    void SetOn(bool on);

    void OnTriggerEnter2D(Collider2D& other) override;
    // Lit under someone who walked in while it was off: they burn too.
    void OnTriggerStay2D(Collider2D& other) override;

  private:
    void Burn(Collider2D& other);
};

}  // namespace knot
