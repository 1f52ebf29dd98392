#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class GameObject;
class ParticleSystem;
class Transform;

// A hand that shows how a rope is drawn: it rests on the start knob, slides
// to the end knob leaving a trail, rests there, and starts over. It runs on
// real time, so slow motion does not hold it back, and it reads the knobs'
// places at each pass to follow moving bodies.
class HowTo : public Component {
  public:
    Ref<GameObject> hand;
    Ref<ParticleSystem> lineParticle;
    Ref<Transform> connectableStart;
    Ref<Transform> connectableEnd;
    float durationOfMove = 1;
    bool reStartmoving = true;
    Vec2 startpos;
    Vec2 endpos;

    void OnEnable() override;
    void Update() override;

  private:
    void readPositions();
    void placeHandAtStart();
    Sequence delayedstart();
    void endit();
    Sequence delayed();
};

}  // namespace knot
