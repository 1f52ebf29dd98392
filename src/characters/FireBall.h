#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace knot {

class Collider2D;

// A bad guy's projectile: flies a fixed distance per physics step and kills
// every character to be saved that it passes through.
class FireBall : public Component {
  public:
    Vec2 dir;
    float speed = 0.7f;

    void Shoot(Vec2 dir_);

    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace knot
