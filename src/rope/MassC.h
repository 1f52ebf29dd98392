#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "rope/RopeTypes.h"

namespace knot {

class Ragdoll;
class Rigidbody2D;

// Makes a body heavier while a rope holds it: bound to the connect and
// disconnect lists of the knobs on that body.
class MassC : public Component {
  public:
    MassTypes massType = MassTypes::Ragdoll;
    Ref<Ragdoll> ragdoll;
    float ragdoll_OnRopeConnectMassCoe = 10;
    std::vector<Ref<Rigidbody2D>> ragdoll_effectedLimbs;
    float otherObj_OnRopeConnectMassCoe = 10;
    std::vector<Ref<Rigidbody2D>> otherObj_EffectedRigids;
    std::vector<float> otherObj_OriginalMasses;

    void OnConnectedToRope(RopeConnectInfo rc);
    void OnDisconnectedFromRope(RopeDisconnectInfo rd);

  private:
    void RestoreRecorded();
};

}  // namespace knot
