#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class GameObject;
class RagdollPart;
class Rigidbody2D;

// A character's limb bodies and their masses as first seen.
class Ragdoll : public Component {
  public:
    Ref<GameObject> bodyRoot;
    Ref<Rigidbody2D> Pelvis;
    std::vector<Ref<RagdollPart>> BodyParts;
    std::vector<Ref<Rigidbody2D>> BodyRigids;
    std::vector<float> originalMasses;
    bool alreadyInited = false;

    // Once: the active limbs under bodyRoot and their masses. Without a
    // bodyRoot the bodies already listed in BodyRigids are kept.
    void Init();
    bool IsRagdollActive() const;
    // Longer velocities are scaled down; only positive spins are limited.
    void ClampAllPhysicsVelocity(float maxvelocity, float maxangularVelocity);
    void ResetAllMass();
    // Each listed limb gets its recorded mass times `coe`, raised to
    // `minMass` unless that is -1; the others keep their recorded mass.
    void SetAllMass(float coe, const std::vector<Ref<Rigidbody2D>>& effectedlimbs, float minMass);
    void SetRigidSimulate(bool simulate);

    void Awake() override { Init(); }
};

}  // namespace knot
