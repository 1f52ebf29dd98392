#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class RagdollPart;
class Transform;

// What killed a body.
enum class DeathTypes : std::int32_t { Implaing = 0, Burning = 1, Cut = 2, Explosion = 3, OutOfScreen = 4 };

// One death report, made by the hazard.
struct DeathInfo {
    DeathTypes DeathType = DeathTypes::Implaing;
    Ref<Transform> Killer;
    Vec2 Point;  // the wound; zero when the hazard has none
    Ref<RagdollPart> RagdollPart_;
};

}  // namespace knot
