#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class Canvas;
class RectTransform;
class Transform;

// An arrow at the screen edge pointing at a target out of view. It shows
// once, when the level play begins with the target away, and goes for good
// as soon as the target comes near the view. Margins are screen pixels.
class ArrowPointer : public Component {
  public:
    Ref<Transform> target;
    Ref<RectTransform> arrow;
    float topDownBorderMargin = 400;
    float sideBorderMargin = 200;
    Ref<Canvas> canvas;
    Vec3 toPos;
    float angle = 0;
    Vec3 targetScreenPos;
    Vec3 cappedTargetScreenPos;
    bool onetime = true;
    bool disabled = false;

    void Awake() override;
    void Update() override;

  private:
    void show(bool visible);
};

}  // namespace knot
