#pragma once
#include "engine/core/Component.h"

namespace knot {

// Whether a character lives.
class Health : public Component {
  public:
    bool isAlive = true;
};

}  // namespace knot
