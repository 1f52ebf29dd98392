#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

// A tutorial hand that shows once the drawing phase begins and goes as soon
// as the player starts a rope or has none left.
class Level3C : public Component {
  public:
    Ref<Component> howto;  // the level's HowTo; shown and hidden with its object
    bool onetime = true;

    void Awake() override;
    void Update() override;

  private:
    Sequence showNextFrame();
    void ShowHowTo(bool show);
};

}  // namespace knot
