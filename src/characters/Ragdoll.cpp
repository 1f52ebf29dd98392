#include "characters/Ragdoll.h"

#include <algorithm>

#include "engine/physics/Rigidbody2D.h"

namespace knot {

void Ragdoll::Init() {
    if (alreadyInited) return;
    alreadyInited = true;
    originalMasses.clear();
    for (auto& rb : BodyRigids)
        originalMasses.push_back(rb ? rb->mass() : 0.0f);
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
        float m = originalMasses[i] * coe;
        if (minMass != -1 && m < minMass) m = minMass;
        rb->SetMass(m);
    }
}

}  // namespace knot
