/*
 * Gathers the limb bodies under a character's root and records their masses, then applies speed
 * limits, mass scaling and simulation switches to that set. BodyRigids and originalMasses run in
 * parallel, index for index. Mass changes start from the recorded values, so repeated scalings do
 * not pile up. ClampAllPhysicsVelocity and SetRigidSimulate call Init themselves; the mass methods
 * do not, and change nothing while no masses are recorded.
 */
#include "characters/Ragdoll.h"

#include <algorithm>

#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"

namespace knot {

void Ragdoll::Init() {
    if (alreadyInited) return;
    alreadyInited = true;
    if (GameObject* root = bodyRoot.get()) {
        BodyParts.clear();
        BodyRigids.clear();
        for (RagdollPart* p : root->GetComponentsInChildren<RagdollPart>(false)) {
            BodyParts.push_back(p);
            BodyRigids.push_back(p->ThisRigid);
        }
    }
    originalMasses.clear();
    // An empty reference records 0, so that index i means the same body in both lists.
    for (auto& rb : BodyRigids)
        originalMasses.push_back(rb ? rb->mass() : 0.0f);
}

bool Ragdoll::IsRagdollActive() const {
    return Pelvis && !Pelvis->isKinematic();
}

void Ragdoll::ClampAllPhysicsVelocity(float maxvelocity, float maxangularVelocity) {
    Init();
    for (auto& ref : BodyRigids) {
        Rigidbody2D* rb = ref.get();
        if (!rb) continue;
        Vec2 v = rb->velocity();
        if (v.magnitude() > maxvelocity) rb->SetVelocity(v.normalized() * maxvelocity);
        if (rb->angularVelocity() > maxangularVelocity) rb->SetAngularVelocity(maxangularVelocity);
    }
}

void Ragdoll::ResetAllMass() {
    for (std::size_t i = 0; i < BodyRigids.size() && i < originalMasses.size(); ++i)
        if (Rigidbody2D* rb = BodyRigids[i].get()) rb->SetMass(originalMasses[i]);
}

void Ragdoll::SetAllMass(float coe, const std::vector<Ref<Rigidbody2D>>& effectedlimbs, float minMass) {
    ResetAllMass();
    for (std::size_t i = 0; i < BodyRigids.size() && i < originalMasses.size(); ++i) {
        Rigidbody2D* rb = BodyRigids[i].get();
        if (!rb) continue;
        bool listed = std::any_of(effectedlimbs.begin(), effectedlimbs.end(),
                                  [rb](const Ref<Rigidbody2D>& l) { return l.get() == rb; });
        if (!listed) continue;
        // With a recorded mass of 4, coe 0.25 and minMass 2, this gives 1, which is then raised to
        // 2.
        float m = originalMasses[i] * coe;
        if (minMass != -1 && m < minMass) m = minMass;
        rb->SetMass(m);
    }
}

void Ragdoll::SetRigidSimulate(bool simulate) {
    Init();
    for (auto& ref : BodyRigids)
        if (Rigidbody2D* rb = ref.get()) rb->SetSimulated(simulate);
}

}  // namespace knot
