#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Rigidbody2D.h"

namespace knot {

// Throws its body: at the end of its first frame, or `delay` seconds of game
// time later (held static until then), the body gets `startVelocity` and
// `startAngVelocity`.
class VelocityGen : public Component {
  public:
    Ref<Rigidbody2D> rigid;
    Vec2 startVelocity{0, 0};
    float startAngVelocity = 0;  // degrees per second
    float delay = 0;             // seconds of game time
    double starttime = 0;
    RigidbodyType2D originalBodyType = RigidbodyType2D::Dynamic;

    void Start() override;

  private:
    Sequence launch();
};

}  // namespace knot
