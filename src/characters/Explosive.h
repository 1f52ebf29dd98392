#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "rope/RopeTypes.h"

namespace knot {

class GameObject;
class Rigidbody2D;
class RopePiece;
class Transform;
struct Collision2D;

enum class ExplosionRopeCutTypes : std::int32_t { CutOnlyNearestPiece = 0, CutAllNearPieces = 1 };

// A barrel or bomb: goes off when hit, when spiked or when another blast
// reaches it, and then cuts ropes, kills, tears limbs, sets off its
// neighbours and throws bodies within its radius. It goes off only once.
class Explosive : public Component {
  public:
    bool explodeOnCollision = true;
    std::vector<Ref<Transform>> noExplosionOnCollisionWithThese;
    Ref<GameObject> particleExplosion;
    float radius = 2;
    float ropePiecesPushExtraRadius = 3;
    float velocityAtNoDistance = 20;
    float minVelocityAtNoDistancePercent = 0.3f;
    float maxVelocityAtNoDistancePercent = 0.7f;
    ExplosionRopeCutTypes ropeCutType = ExplosionRopeCutTypes::CutAllNearPieces;
    bool timeSlowOnExplosion = true;
    float delayedAfterTimeSlow = 0.5f;
    std::vector<RopeCuttedPieces> RopeCuttedPieces_;
    std::vector<Ref<RopePiece>> allpieces;
    bool exploded = false;
    float delayedExplosion = 0.02f;

    void Explode(float delay);
    bool IsExploded() const { return exploded; }
    void SetExplosionParticle(GameObject* g) { particleExplosion = g; }

    void OnCollisionEnter2D(const Collision2D& collision) override;

    // Sets the body's velocity away from `source`: fastest near the centre,
    // the factor held between the two percentages.
    static void addVelocity(const Transform& source, Rigidbody2D* targetrigid, float radius_,
                            float velocityAtNoDistance_, float minvelocitypercent, float maxvelocitypercent);

  private:
    Sequence delayedKaboom(float delay);
    void Blast();
};
}  // namespace knot
