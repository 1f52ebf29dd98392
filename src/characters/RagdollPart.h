#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class CharacterC;
class HingeJoint2D;
class ParticleSystem;
class Rigidbody2D;

// One limb of a ragdoll.
class RagdollPart : public Component {
  public:
    Ref<Rigidbody2D> ThisRigid;
    Ref<CharacterC> Character_;
    Ref<HingeJoint2D> HingeJoint;  // to the parent limb
    Ref<ParticleSystem> SeveredBlood;
    bool CanBeSeparated = false;
    float seperationChance = 0.5f;
    // Bends this limb (and the listed ones) about its joint before the simulation starts.
    float FakeIKRotZ = 0;
    std::vector<Ref<RagdollPart>> childrensforFakeIKRot;
    bool isseparated = false;

    // May tear the limb off (explosions); an impaled character keeps its limbs.
    void SeparateJoint();

    void Start() override;

  private:
    void RotateAbout(Vec2 pivot, float degrees);
};

}  // namespace knot
