#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class GameObject;

// Something faces look at, seen from within `range`; the most important wins.
class EyeTarget : public Component {
  public:
    float importance = 0;
    float range = 5;
    Ref<GameObject> owener;

    float Importance() const { return importance; }
    float Range() const { return range; }
    GameObject* Owener() const { return owener.get(); }
};

}  // namespace knot
