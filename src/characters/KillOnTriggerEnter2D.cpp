/*
 * Kills what touches a trigger zone while the zone is switched on. Entering and staying both lead
 * to Burn, which finds the health to report to, and SetOn keeps the flames in step with the
 * switch.
 */
#include "characters/KillOnTriggerEnter2D.h"

#include "characters/CharacterC.h"
#include "characters/Health.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace knot {

void KillOnTriggerEnter2D::SetOn(bool on) {
    isOn = on;
    if (GameObject* f = flames.get()) f->SetActive(on);
}

void KillOnTriggerEnter2D::OnTriggerEnter2D(Collider2D& other) {
    Burn(other);
}

void KillOnTriggerEnter2D::OnTriggerStay2D(Collider2D& other) {
    Burn(other);
}

void KillOnTriggerEnter2D::Burn(Collider2D& other) {
    if (!isOn) return;
    GameObject& go = other.gameObject();
    Health* health = go.GetComponent<Health>();
    RagdollPart* limb = go.GetComponent<RagdollPart>();
    // A limb without a character yields no health, even if its object has one.
    if (limb) health = limb->Character_ ? limb->Character_->Health_.get() : nullptr;
    // Staying in the zone calls this again and again. The alive check keeps a dead body from being
    // reported each time.
    if (health && health->isAlive) health->Die({deathType, &transform(), {0, 0}, limb});
}

}  // namespace knot
