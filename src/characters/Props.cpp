/*
 * Four separate components for level objects: one pulls bodies towards itself, one shortens a
 * trail at high speed, one turns a piece along the line between two joints, and one plays impact
 * sounds. They share no state. The first two work on physics steps, the third each frame and the
 * last on collisions.
 */
#include "characters/Props.h"

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "characters/RagdollPart.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/TrailRenderer.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/RopePiece.h"
#include "util/Utility.h"

namespace knot {
namespace {

// Without a level manager the caller's own value comes back, so to the caller the state appears
// unchanged.
LevelStates CurrentLevelState(LevelStates otherwise) {
    LevelManager* lm = LevelManager::Instance.get();
    return lm ? lm->LevelState() : otherwise;
}

}  // namespace

void GravitySource::Start() {
    Gather();
    laststate = CurrentLevelState(laststate);
}

void GravitySource::Gather() {
    allRigids.clear();
    // Only bodies that are dynamic at this moment are taken, inactive ones included. One that is
    // created or becomes dynamic later is not pulled until the next change of level state.
    for (Rigidbody2D* rb : FindObjectsOfType<Rigidbody2D>(true))
        if (rb->bodyType() == RigidbodyType2D::Dynamic) allRigids.push_back(rb);
}

void GravitySource::FixedUpdate() {
    LevelStates now = CurrentLevelState(laststate);
    if (now != laststate) {
        laststate = now;
        Gather();
    }
    Vec3 source = transform().position();
    for (auto& ref : allRigids) {
        Rigidbody2D* rb = ref.get();
        // Bodies destroyed since the last gathering are passed over.
        if (!rb) continue;
        Vec3 at = rb->transform().position();
        Vec3 toSource = source - at;
        float r = Vec2::Distance(source.xy(), at.xy());
        float len = toSource.magnitude();
        // A body sitting on the source has no direction to be pulled in; it is left alone.
        if (r < 1e-6f || len < 1e-6f) continue;
        Vec3 d = toSource / len;
        // The velocity is replaced on each step, so the pull overrides other motion. It weakens
        // with distance: with pullForce 10 and maxPullForce 8, a body 4 away on the same z gets
        // 2.5, while one 0.5 away would get 20 and is held to 8. A difference in z shortens the x
        // and y parts of d and so slows the body.
        v = Vec2{d.x, d.y} * (pullForce / r);
        if (v.magnitude() > maxPullForce) v = v.normalized() * maxPullForce;
        rb->SetVelocity(v);
    }
}

void TrailLenLimiter::Start() {
    // The trail's own time is remembered as the value to return to at normal speed.
    if (TrailRenderer* t = trail.get()) startTrailTime = t->time;
    oldPosition = transform().position().xy();
}

void TrailLenLimiter::FixedUpdate() {
    Rigidbody2D* rb = owenerRigid.get();
    if (!rb) return;
    Vec2 at = transform().position().xy();
    if (Time::fixedDeltaTime > 0)
        speedPerSec = Vec2::Distance(at, oldPosition) / static_cast<float>(Time::fixedDeltaTime);
    oldPosition = at;
    TrailRenderer* t = trail.get();
    if (!t) return;
    float s = rb->velocity().magnitude();
    // The limit looks at the body's velocity, not at speedPerSec. Each step scales the current
    // time again, so at twice maxSpeed_ it goes from 0.4 to 0.2 to 0.1 and on down to minTime. The
    // first step at or below the limit restores the starting time in one go.
    if (s > maxSpeed_ && s != 0)
        t->time = std::max(minTime, t->time * maxSpeed_ / s);
    else
        t->time = startTrailTime;
}

void TailDirection::Update() {
    // The angle needs both ends, so with either joint gone the last rotation stays.
    if (!jointA || !jointB) return;
    transform().SetRotationZ(
        Utility::GetAngelBetweenTwoPoint(jointA->position().xy(), jointB->position().xy()));
}

void SoundOnCol::OnCollisionEnter2D(const Collision2D& collision) {
    GameManager* gm = GameManager::Instance.get();
    // Silent outside play, but a scene without a game manager still has its sounds.
    if (gm && gm->GameState() != GameStates::Playing) return;
    GameObject* incoming = collision.gameObject();
    // Ropes make no impact sound, however hard they hit.
    if (incoming && incoming->GetComponent<RopePiece>()) return;
    if (collision.relativeVelocity.magnitude() < minVelocity) return;
    SoundManager* sm = SoundManager::Instance.get();
    if (!sm) return;
    switch (soundMat) {
        case SoundMaterials::WoodOrBrickOrMetal:
            sm->PlayObjectImpact();
            break;
        case SoundMaterials::RagdollPart: {
            CharacterC* c = RagdollPartCharacter.get();
            // Only a living character's limbs are heard.
            if (!c || !c->IsAlive()) return;
            RagdollPart* other = incoming ? incoming->GetComponent<RagdollPart>() : nullptr;
            // Limbs of the same character knocking together stay silent.
            if (other && other->Character_.get() == c) return;
            if (c->IsBoy)
                sm->PlayRagdollPartBoyImpact();
            else
                sm->PlayRagdollPartGirlImpact();
            break;
        }
        case SoundMaterials::Jelly:
            break;
    }
}

}  // namespace knot
