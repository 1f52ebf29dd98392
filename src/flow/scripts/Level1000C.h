#pragma once
#include "engine/core/Component.h"

namespace knot {

// A short slowdown when the last rope is drawn, held for 2.5 s of real time.
class Level1000C : public Component {
  public:
    bool onetime = true;

    void Update() override;
};

}  // namespace knot
