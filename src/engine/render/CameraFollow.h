#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class Transform;

// A following-camera rig: while enabled, its object (a camera) glides after
// `target` plus `offset` in x and y, keeping its own z. Disabling it leaves
// the camera where it is.
class CameraFollow : public Component {
  public:
    Ref<Transform> target;
    Vec2 offset{0, 0};
    // Seconds to close most of the gap (unscaled, so slow motion does not
    // make the camera lag); 0 snaps.
    float smoothTime = 0.25f;
    bool followX = false;
    bool followY = true;

    void LateUpdate() override;
};

}  // namespace knot
