#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class EyeTarget;
class GameObject;
class Transform;

enum class FaceExp : std::int32_t { Happy = 0, Scared = 1, Pressure = 2, Dead = 3 };

// A character's face: one of four mouths, living or dead eyes, and pupils
// that follow the most interesting target near the pelvis while the level plays.
class FaceManager : public Component {
  public:
    Ref<Transform> pelvis;
    Ref<GameObject> mouthHappy, mouthScared, mouthPressure, mouthDead;
    Ref<Transform> rightPupil, leftPupil;
    Ref<GameObject> aliveEyeRight, aliveEyeLeft;
    Ref<GameObject> deadEyeRight, deadEyeLeft;
    float pupilDisFromCenter_ = 0.04f;
    float targetFindingRadius = 20;
    Ref<EyeTarget> eyesTarget;
    Vec3 originalLefPupilPos, originalRightPupilPos;
    Vec3 originalLefPupilLocalPos, originalRightPupilLocalPos;
    FaceExp Expresion = FaceExp::Scared;
    // Overrides the search while its object is active.
    Ref<EyeTarget> LookAtThisTargetPlease;
    std::int64_t lastframe = 0;

    void SetFace(FaceExp exp_);
    void lookAtNearestTarget();

    void Awake() override;
    void Update() override;

  private:
    bool OrderedTargetActive() const;
    void PlacePupil(Transform& pupil, const GameObject* eye, Vec2 target, float z);
};

}  // namespace knot
