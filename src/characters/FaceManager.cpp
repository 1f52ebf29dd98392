/*
 * Switches a face's mouths and eyes and turns its pupils towards a target. Each Update first moves
 * the pupils to the target chosen earlier, then, while the game is being played, may search for a
 * new one. An ordered target replaces the search for as long as it is active. Awake must have
 * recorded the pupils' resting places before Update uses them.
 */
#include "characters/FaceManager.h"

#include <algorithm>
#include <vector>

#include "characters/EyeTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "flow/GameManager.h"
#include "util/Utility.h"

namespace knot {
namespace {

void Show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}

// True only for a target that still exists and is active along with its parents.
bool Active(const Ref<EyeTarget>& t) {
    return t && t->gameObject().activeInHierarchy();
}

}  // namespace

void FaceManager::Awake() {
    // The world position is kept for its z, which PlacePupil writes back. The local one is what
    // the pupil returns to when play stops, wherever the head has moved by then.
    if (Transform* p = leftPupil.get()) {
        originalLefPupilPos = p->position();
        originalLefPupilLocalPos = p->localPosition();
    }
    if (Transform* p = rightPupil.get()) {
        originalRightPupilPos = p->position();
        originalRightPupilLocalPos = p->localPosition();
    }
}

void FaceManager::SetFace(FaceExp exp_) {
    // Asking for the current face does nothing. Expresion starts as Scared, so the parts must
    // already show that face when the object is made.
    if (exp_ == Expresion) return;
    Expresion = exp_;
    Show(mouthHappy, exp_ == FaceExp::Happy);
    Show(mouthScared, exp_ == FaceExp::Scared);
    Show(mouthPressure, exp_ == FaceExp::Pressure);
    Show(mouthDead, exp_ == FaceExp::Dead);
    // Death swaps the eyes one way: no other expression brings the living eyes back.
    if (exp_ == FaceExp::Dead) {
        Show(deadEyeRight, true);
        Show(deadEyeLeft, true);
        Show(aliveEyeRight, false);
        Show(aliveEyeLeft, false);
    }
}

bool FaceManager::OrderedTargetActive() const {
    return Active(LookAtThisTargetPlease);
}

void FaceManager::PlacePupil(Transform& pupil, const GameObject* eye, Vec2 target, float z) {
    if (!eye) return;
    Vec2 at = pupil.position().xy();
    // A pupil this close to its target stays put, since the angle between two nearly equal points
    // would jump about.
    if (Vec2::Distance(at, target) <= 0.1f) return;
    float a = Utility::GetAngelBetweenTwoPoint(at, target);
    Vec2 p = Utility::RotateAroundAPointWithRadius(0, a, pupilDisFromCenter_,
                                                   eye->transform().position().xy(), false);
    pupil.SetPosition({p.x, p.y, z});
}

void FaceManager::Update() {
    // Checked every frame, so an order takes effect at once instead of waiting for the next
    // search.
    if (OrderedTargetActive()) eyesTarget = LookAtThisTargetPlease;
    if (Active(eyesTarget)) {
        Vec2 target = eyesTarget->transform().position().xy();
        if (Transform* p = rightPupil.get())
            PlacePupil(*p, aliveEyeRight.get(), target, originalRightPupilPos.z);
        if (Transform* p = leftPupil.get()) PlacePupil(*p, aliveEyeLeft.get(), target, originalLefPupilPos.z);
    }
    GameManager* gm = GameManager::Instance.get();
    // Outside play an ordered target is still followed. Without one the target is forgotten and
    // the pupils go back to rest.
    if (gm && gm->GameState() != GameStates::Playing) {
        if (OrderedTargetActive()) return;
        eyesTarget.reset();
        if (Transform* p = rightPupil.get()) p->SetLocalPosition(originalRightPupilLocalPos);
        if (Transform* p = leftPupil.get()) p->SetLocalPosition(originalLefPupilLocalPos);
        return;
    }
    // lastframe holds a frame still to come, and no search runs until frameCount has passed it.
    if (lastframe < Time::frameCount) {
        // Faces search two or three frames apart, at random, so they do not all search together.
        lastframe = Time::frameCount + Random::Range(2, 4);
        if (!OrderedTargetActive()) lookAtNearestTarget();
    }
}

void FaceManager::lookAtNearestTarget() {
    Physics2D* physics = Physics2D::TryGet();
    if (!physics) return;
    Vec2 center = pelvis ? pelvis->position().xy() : transform().position().xy();
    GameManager* gm = GameManager::Instance.get();
    std::uint32_t mask = gm ? gm->EyeTargetLayer : kDefaultRaycastLayers;
    // Set before the cast so that targets whose colliders are triggers are found as well.
    physics->queriesHitTriggers = true;
    struct Candidate {
        EyeTarget* target;
        float distance;
    };
    std::vector<Candidate> found;
    for (const RaycastHit2D& hit : physics->CircleCastAll(center, targetFindingRadius, {0, 0}, 0, mask)) {
        EyeTarget* t = hit.transform ? hit.transform->gameObject().GetComponent<EyeTarget>() : nullptr;
        // A face does not look at a target that it owns itself.
        if (!t || t->Owener() == &gameObject()) continue;
        float d = Vec2::Distance(t->transform().position().xy(), center);
        // The target's own range also has to reach the face: one with range 5 is passed over at
        // distance 6, although targetFindingRadius is 20.
        if (d > t->Range()) continue;
        // A target with several colliders can be hit several times but is listed once.
        if (std::any_of(found.begin(), found.end(), [t](const Candidate& c) { return c.target == t; }))
            continue;
        found.push_back({t, d});
    }
    // Importance decides first and distance only breaks ties: importance 2 at distance 4 beats
    // importance 1 at distance 1. Full ties keep the order of the cast.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.target->Importance() != b.target->Importance())
            return a.target->Importance() > b.target->Importance();
        return a.distance < b.distance;
    });
    // Finding nothing clears the target, and during play the pupils then stay where they last
    // were.
    eyesTarget = found.empty() ? nullptr : found.front().target;
}

}  // namespace knot
