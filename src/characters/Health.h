#pragma once
#include "characters/DeathInfo.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

namespace knot {

class ParticleSystem;

// Whether a body lives; hazards report deaths here. Only the first report
// reaches OnDie; every report may bleed, up to maxBloodParticle in all.
class Health : public Component {
  public:
    bool isAlive = true;
    int maxBloodParticle = 5;
    EventList<DeathInfo> OnDie;
    float dieOnGettingFarDistance = 16;
    Ref<Transform> body;
    Color bloodColor{0.62f, 0.02f, 0.05f, 1};
    // Used instead of the level's blood pool when set.
    Prefab<ParticleSystem> useThisUniqueBloodPrefab;
    int currentBloodParticle = 0;

    bool IsAlive() const { return isAlive; }
    void Die(const DeathInfo& di);

  private:
    void ShowBlood(const DeathInfo& di);
};

}  // namespace knot
