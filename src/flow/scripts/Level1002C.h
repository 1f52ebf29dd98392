#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class Connectable;
class GameObject;

// A spotlight introduction of a girl and then a demon at the start of the
// drawing phase; the knobs are hidden while it plays.
class Level1002C : public Component {
  public:
    Ref<GameObject> demonCircleMask, girlCircleMask, demonPelvis, girlPelvis, blackBack;
    std::vector<Ref<Connectable>> c;      // the knobs hidden by the introduction
    std::vector<bool> originalConActive;  // whether each was visible
    bool onetime = true;

    void Start() override;
    void Update() override;

  private:
    Sequence introduction();
};

// Hiding a knob takes its marker, its touch circle and its component out of
// play; showing it again puts back only what was in play before.
namespace KnobVisibility {
bool IsShown(const Connectable& c);
void Hide(Connectable& c);
void Show(Connectable& c);
}  // namespace KnobVisibility

}  // namespace knot
