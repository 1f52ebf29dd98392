#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class Rigidbody2D;

// A character's limb bodies and their masses as first seen. Kept small until
// the characters arrive: the limbs are listed by whoever builds the ragdoll.
class Ragdoll : public Component {
  public:
    std::vector<Ref<Rigidbody2D>> BodyRigids;
    std::vector<float> originalMasses;
    bool alreadyInited = false;

    // Records the masses of BodyRigids once.
    void Init();
    void ResetAllMass();
    // Each listed limb gets its recorded mass times `coe`, raised to
    // `minMass` unless that is -1; the others keep their recorded mass.
    void SetAllMass(float coe, const std::vector<Ref<Rigidbody2D>>& effectedlimbs, float minMass);

    void Awake() override { Init(); }
};

}  // namespace knot
