#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class Connectable;
class GameObject;

// The demon's introduction, once per run: a spotlight and a caption on the
// demon for 6 s of real time at the first drawing phase, with the knobs
// hidden; and a slowdown when the last rope is drawn, at every play.
class LevelDemonC : public Component {
  public:
    static inline bool firsttimeplaying = true;

    Ref<GameObject> text;  // a UI caption, placed in screen pixels
    Ref<GameObject> demonCircleMask, demonPelvis, blackBack;
    Ref<Connectable> c1, c2, c3;
    bool onetime = true;   // the slowdown
    bool onetime2 = true;  // the introduction

    void Start() override;
    void Update() override;

  private:
    Sequence introduction();
    void ShowIntro(bool show);
};

}  // namespace knot
