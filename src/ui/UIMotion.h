#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class Graphic;

// Small idle motions of the interface, in unscaled time so they keep going
// while the game is frozen or in slow motion.

// Turns its object: the loading marks.
class UISpin : public Component {
  public:
    float degreesPerSecond = -240;

    void Update() override;
};

// Breathes: scales its object and fades `graphic` gently up and down.
// The glow of the level to play next, the mission alarm.
class UIPulse : public Component {
  public:
    Ref<Graphic> graphic;
    float period = 1.4f;     // seconds per breath
    float scale = 0.06f;     // share of the size added at the top of a breath
    float minAlpha = 0.45f;  // of the graphic's own alpha at the bottom of a breath

    void Awake() override;
    void Update() override;

  private:
    float baseAlpha_ = 1;
};

}  // namespace knot
