#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class RectTransform;
class Selectable;

// Sinks a button's raised face onto its lip while it is held, so a press
// feels like one; the lip stays put.
class ButtonFace : public Component {
  public:
    Ref<Selectable> button;
    Ref<RectTransform> face;
    float raise = 12;  // canvas units the face stands above the lip

    void LateUpdate() override;

  private:
    bool sunk_ = false;
};

}  // namespace knot
