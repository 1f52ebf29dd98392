#pragma once
#include <cstdint>

#include "characters/DeathInfo.h"
#include "characters/Health.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Sequence.h"

namespace knot {

class Connectable;
class EyeTarget;
class FaceManager;
class FireBall;
class GameObject;
class MassC;
class Ragdoll;
class Rigidbody2D;
class Transform;

// A ragdoll character: one to be saved, or a bad guy that must not survive
// and that spits fireballs at the nearest survivor once the level is lost.
class CharacterC : public Component {
  public:
    bool IsBoy = true;
    Ref<Ragdoll> Ragdoll_;
    bool IsBadGuy = false;
    Ref<FaceManager> faceManager;
    Ref<Connectable> rightHandCon, leftHandCon;
    Ref<EyeTarget> EyeTarget_;
    Ref<Health> Health_;
    Ref<MassC> MassC_;
    bool IsImpaled = false;
    bool leftHandFree = true, rightHandFree = true;
    Ref<Connectable> leftcon, rightcon;
    Ref<GameObject> leftclosedHand, rightCloseHand;
    Ref<GameObject> leftOpenHand, RightOpenHand;
    Ref<GameObject> leftObjInHand, rightObjInHand;
    Prefab<FireBall> fireballPrefab;
    Ref<Transform> mouth;
    bool timeSlowOnDeath = true;
    bool onetime = true;
    bool f = true;
    int physicFrameCount = 0;
    bool showLog = false;
    bool isStuckToglueAlready = false;

    bool IsAlive() const { return Health_ && Health_->isAlive; }

    void OnDie(DeathInfo di);
    void OnImpaled(Rigidbody2D* sharpObj);
    void OnStuckToGlue();
    // Shows each hand open with its knob, or closed on the object it holds.
    void ApplyHands();

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

  private:
    void ShootVolley();
    Sequence volley(Ref<CharacterC> target);
};

}  // namespace knot
