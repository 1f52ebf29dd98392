#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class Connectable;
class GameObject;
class RectTransform;

// The lesson on the rope counter, once per run of the game, in the first
// level play that carries it: the screen darkens around the HUD's rope
// counter, a text explains it, and every knob is blocked for 4 seconds of
// real time. Knobs get back the active state they had before.
class HowToRopeCount : public Component {
  public:
    static inline bool firsttimeplaying = true;

    bool onetime = true;
    // The HUD's rope icon; the HUD of the level when left unset.
    Ref<RectTransform> ropeicon;
    Ref<GameObject> textIOS;
    Ref<GameObject> textAndroid;
    Ref<GameObject> CircleMask;
    Ref<GameObject> blackBack;
    std::vector<Ref<Connectable>> c;
    std::vector<bool> originalConActive;
    Vec2 p;

    void Start() override;
    void Update() override;

  private:
    void showParts(bool show);
    Sequence delayed();
};

}  // namespace knot
