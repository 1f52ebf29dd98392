#pragma once
#include "engine/core/Component.h"

namespace knot {

// A gentle breathing of its object's scale that draws the eye to a button.
// Real time, so a frozen game does not stop it; disabling it puts the scale
// back and the button stays still.
class ButtonPulse : public Component {
  public:
    float amplitude = 0.06f;  // fraction of the size
    float period = 1.1f;      // seconds per breath

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    double startTime_ = 0;
};

}  // namespace knot
