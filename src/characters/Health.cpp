/*
 * Turns death reports into at most one OnDie event and a limited number of blood sprays. The spray
 * comes from the unique prefab if one is set, otherwise from the level's pool, and is attached to
 * the wounded limb.
 */
#include "characters/Health.h"

#include "characters/ObjectPool.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "flow/LevelManager.h"
#include "util/Utility.h"

namespace knot {

void Health::Die(const DeathInfo& di) {
    // Blood comes before the alive check, so a body that is already dead can still bleed.
    ShowBlood(di);
    if (!isAlive) return;
    // Cleared before the event, so a listener that reports another death cannot fire OnDie again.
    isAlive = false;
    if (OnDie.IsBound()) OnDie.Invoke(di);
}

void Health::ShowBlood(const DeathInfo& di) {
    if (currentBloodParticle >= maxBloodParticle) return;
    // Counted before the checks below, so a report that draws no blood uses up one of
    // maxBloodParticle too.
    ++currentBloodParticle;
    if (di.DeathType == DeathTypes::Burning || di.DeathType == DeathTypes::OutOfScreen) return;
    RagdollPart* limb = di.RagdollPart_.get();
    if (!limb) return;  // a wound needs a limb to sit on

    ParticleSystem* ps = nullptr;
    if (useThisUniqueBloodPrefab) {
        ps = useThisUniqueBloodPrefab.Instantiate();
    } else if (LevelManager* lm = LevelManager::Instance.get()) {
        if (ObjectPool* pool = lm->ObjectPoolBlood.get())
            if (GameObject* g = pool->Pull()) ps = g->GetComponentInChildren<ParticleSystem>(true);
    }
    if (!ps) return;
    ps->startColor = ps->startColorMax = bloodColor;
    Transform& t = ps->transform();
    // The spray follows the limb from here on. Its world position is set after parenting, because
    // the parent change keeps local values and would move it.
    t.SetParent(&limb->transform(), false);
    t.SetPosition({di.Point.x, di.Point.y, 0});
    // Spray out of the wound, away from the limb's centre.
    float away = Utility::GetAngelBetweenTwoPoint(limb->transform().position().xy(), di.Point);
    // The object's own rotation is taken out because the limb has turned it: with away 120 and a
    // rotation of 30 the result is 0.
    ps->shapeRotation = away - 90.0f - t.rotationZ();
    // Activated last, once colour, place and angle are set; pooled copies arrive inactive.
    ps->gameObject().SetActive(true);
}

}  // namespace knot
