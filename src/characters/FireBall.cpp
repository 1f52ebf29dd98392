/*
 * Moves a projectile by setting its position on each physics step and reports a death for the
 * characters it touches. Shoot gives the direction, and until then the ball stands still. A hit
 * does not stop or remove it.
 */
#include "characters/FireBall.h"

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "characters/Health.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace knot {

void FireBall::Shoot(Vec2 dir_) {
    dir = dir_;
    if (SoundManager* sm = SoundManager::Instance.get()) sm->PlayFireBall();
}

void FireBall::FixedUpdate() {
    // Keeps an unset direction from causing a division by zero below.
    if (dir.sqrMagnitude() < 1e-10f) return;
    // Only the direction of dir counts, not its length. With dir (3, 4) and speed 0.7 the step is
    // (0.42, 0.56), taken per physics step and not per second.
    Vec2 step = dir * (speed / dir.magnitude());
    Vec3 p = transform().position();
    transform().SetPosition({p.x + step.x, p.y + step.y, p.z});
}

void FireBall::OnTriggerEnter2D(Collider2D& other) {
    RagdollPart* limb = other.gameObject().GetComponent<RagdollPart>();
    CharacterC* c = limb ? limb->Character_.get() : nullptr;
    if (!c || c->IsBadGuy) return;
    if (SoundManager* sm = SoundManager::Instance.get()) sm->PlayFireBallImpact();
    if (Health* h = c->Health_.get())
        h->Die({DeathTypes::Cut, &transform(), transform().position().xy(), limb});
}

}  // namespace knot
