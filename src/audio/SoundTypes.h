#pragma once
#include <cstdint>

namespace knot {

// The repeat-suppression class of a sound request.
enum class SoundTypes : std::int32_t {
    Repeatable = 0,  // never suppressed, never recorded
    ImpaleHuman = 1,
    ImpaleObject = 2,
    Sharp = 3,
    JointSeparate = 4,
    RagdollPartBoyImpact = 5,
    RagdollPartGirlImpact = 6,
    ObjectImpact = 7,
    RopeCut = 8,
    FireBall = 9,
    FireBallImpact = 10,
    StickingToGlue = 11,
};

// What a body sounds like when it hits something.
enum class SoundMaterials : std::int32_t {
    RagdollPart = 0,
    WoodOrBrickOrMetal = 1,
    Jelly = 2,
};

}  // namespace knot
