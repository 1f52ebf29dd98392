#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class GameObject;

// A notice on the first mission level, shown for 5 s of real time at its
// first play in a run.
class Mision1C : public Component {
  public:
    static inline bool firstime = true;

    Ref<GameObject> content;

    void Start() override;
    void Update() override;

  private:
    Sequence hideLater();
};

}  // namespace knot
