#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class SpriteMask;

// The full-screen mask shown while the player drags a rope: knob pictures
// drawn against it light up only then.
class KnobMask : public Component {
  public:
    static inline Ref<KnobMask> Instance;

    Ref<SpriteMask> sm;
    bool firsttime = true;
    float lastcamsize = 0;

    void ShowHide(bool show);

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace knot
