#pragma once
#include <vector>

#include "audio/SoundTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "flow/FlowTypes.h"

namespace knot {

class CharacterC;
class Rigidbody2D;
class TrailRenderer;
class Transform;
struct Collision2D;

// An attractor: replaces the velocity of every dynamic body with a pull
// towards itself, stronger when close, capped. The bodies are gathered again
// at each change of the level state.
class GravitySource : public Component {
  public:
    float pullForce = 1;
    float maxPullForce = 5;
    std::vector<Ref<Rigidbody2D>> allRigids;
    Vec2 v;
    LevelStates laststate = LevelStates::StartingScene;

    void Start() override;
    void FixedUpdate() override;

  private:
    void Gather();
};

// Keeps a fast body's trail short: the trail's time shrinks while the body is
// faster than maxSpeed_, and comes back once it slows down.
class TrailLenLimiter : public Component {
  public:
    Ref<Rigidbody2D> owenerRigid;
    Ref<TrailRenderer> trail;
    float maxSpeed_ = 10;
    float minTime = 0.05f;
    float startTrailTime = 0;
    Vec2 oldPosition;
    float speedPerSec = 0;

    void Start() override;
    void FixedUpdate() override;
};

// Points this object along the line from jointA to jointB.
class TailDirection : public Component {
  public:
    Ref<Transform> jointA, jointB;

    void Update() override;
};

// An impact sound when the body is hit hard.
class SoundOnCol : public Component {
  public:
    SoundMaterials soundMat = SoundMaterials::WoodOrBrickOrMetal;
    Ref<CharacterC> RagdollPartCharacter;
    float minVelocity = 3;

    void OnCollisionEnter2D(const Collision2D& collision) override;
};

}  // namespace knot
