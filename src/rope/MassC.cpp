/*
 * Scales the mass of a ragdoll or of a list of bodies when a rope is tied, and puts it back when
 * the rope is cut or let go. For listed bodies the original masses are recorded at the first uncut
 * connection and reused afterwards.
 */
#include "rope/MassC.h"

#include "characters/Ragdoll.h"
#include "engine/physics/Rigidbody2D.h"

namespace knot {

void MassC::RestoreRecorded() {
    for (std::size_t i = 0; i < otherObj_EffectedRigids.size() && i < otherObj_OriginalMasses.size(); ++i)
        if (Rigidbody2D* rb = otherObj_EffectedRigids[i].get()) rb->SetMass(otherObj_OriginalMasses[i]);
}

void MassC::OnConnectedToRope(RopeConnectInfo rc) {
    if (massType == MassTypes::OtherObject) {
        if (rc.CuttedRope) {
            RestoreRecorded();
            return;
        }
        // Recorded once, so a second rope cannot take the raised mass for the original: mass 2
        // with factor 10 gives 20 each time, not 200. A missing body records 0 to keep the two
        // lists aligned.
        if (otherObj_OriginalMasses.empty())
            for (auto& rb : otherObj_EffectedRigids)
                otherObj_OriginalMasses.push_back(rb ? rb->mass() : 0.0f);
        RestoreRecorded();
        for (std::size_t i = 0; i < otherObj_EffectedRigids.size() && i < otherObj_OriginalMasses.size(); ++i)
            if (Rigidbody2D* rb = otherObj_EffectedRigids[i].get())
                rb->SetMass(otherObj_OriginalMasses[i] * otherObj_OnRopeConnectMassCoe);
        return;
    }
    Ragdoll* r = ragdoll.get();
    if (!r) return;
    if (rc.CuttedRope)
        r->ResetAllMass();
    else
        r->SetAllMass(ragdoll_OnRopeConnectMassCoe, ragdoll_effectedLimbs, -1);
}

void MassC::OnDisconnectedFromRope(RopeDisconnectInfo) {
    if (massType == MassTypes::OtherObject) {
        RestoreRecorded();
        return;
    }
    if (Ragdoll* r = ragdoll.get()) r->ResetAllMass();
}

}  // namespace knot
