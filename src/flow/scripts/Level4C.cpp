/*
 * Pushes a character's feet in opposite directions on each physics step of normal-time play, and
 * releases its pelvis once a rope is connected to topSurface. The release is checked before the
 * phase test, so it can happen while the rope is still being drawn, ahead of any push.
 */
#include "flow/scripts/Level4C.h"

#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "flow/GameManager.h"
#include "flow/scripts/LevelScript.h"
#include "rope/Connectable.h"

namespace knot {

void Level4C::FixedUpdate() {
    if (!pelvisFreed_ && topSurface && topSurface->isConnected()) FreePelvis();
    GameManager* gm = GameManager::Instance.get();
    if (LevelScript::State() != LevelStates::PlayingNormalTime || !gm ||
        gm->GameState() != GameStates::Playing)
        return;
    // Scales with the physics step: 500 at a step of 0.02 is a force of 10, and less in slow
    // motion.
    const float push = f * static_cast<float>(Time::fixedDeltaTime);
    if (RagdollPart* right = rightfoot.get())
        if (Rigidbody2D* rb = right->ThisRigid.get()) rb->AddForce({push, 0});
    if (RagdollPart* left = leftfoot.get())
        if (Rigidbody2D* rb = left->ThisRigid.get()) rb->AddForce({-push, 0});
}

void Level4C::FreePelvis() {
    // Set first, so the scene-wide joint search below runs at most once.
    pelvisFreed_ = true;
    RagdollPart* part = pelvis.get();
    Rigidbody2D* rb = part ? part->ThisRigid.get() : nullptr;
    if (!rb) return;
    rb->SetFreezeRotation(false);
    // The limbs hang on their own hinges; only what ties the pelvis to the
    // world goes.
    Ragdoll* ragdoll = nullptr;
    // Climbs from the pelvis object to the nearest ancestor that carries a Ragdoll.
    for (Transform* t = &rb->transform(); t && !ragdoll; t = t->parent())
        ragdoll = t->gameObject().GetComponent<Ragdoll>();
    auto inRagdoll = [ragdoll](Rigidbody2D* body) {
        // A null body means a joint anchored to the world, so it counts as outside.
        if (!body || !ragdoll) return false;
        for (const Ref<Rigidbody2D>& limb : ragdoll->BodyRigids)
            if (limb == body) return true;
        return false;
    };
    for (Joint2D* joint : rb->gameObject().GetComponents<Joint2D>())
        if (!inRagdoll(joint->connectedBody())) Destroy(joint);
    // The loop above sees joints on the pelvis object alone; this one finds those elsewhere that
    // hold it as their connected body.
    for (Joint2D* joint : FindObjectsOfType<Joint2D>(true)) {
        if (joint->connectedBody() != rb) continue;
        Rigidbody2D* owner = joint->GetComponentInParent<Rigidbody2D>();
        if (!inRagdoll(owner)) Destroy(joint);
    }
    // A sleeping body could hang in place even with its joints gone.
    rb->WakeUp();
}

}  // namespace knot
