#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace knot {

class Connectable;
class Rope;
class RopePiece;

// Why a knob got a rope end: false for drawing and premade ropes, true for
// the ends that cutting ties (a new loose knob, or the far knob re-tied to
// the second half).
struct RopeConnectInfo {
    bool CuttedRope = false;
};

struct RopeDisconnectInfo {};

enum class JointTypes : std::int32_t { Hinge = 0, Spring = 1 };

enum class MassTypes : std::int32_t { Ragdoll = 0, OtherObject = 1 };

// Cuts gathered before they are applied (an explosion touches many pieces).
struct RopeCuttedPieces {
    Ref<Rope> Rope_;
    std::vector<Ref<RopePiece>> CuttedPieces;
};

// A rope the level builds by itself, after the manager's delay.
struct RopePreMade {
    Ref<Connectable> StartCon;
    Ref<Connectable> EndCon;
    int ExtraRopePieces = 0;
};

// The layer that rope pieces live on; content names it "Rope".
inline constexpr int kRopeLayer = 8;

}  // namespace knot
