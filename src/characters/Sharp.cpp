/*
 * Reacts when a sharp collider starts touching something outside this object. OnCollisionEnter2D
 * goes through ropes, explosives, health and impaling in turn, so one contact can set off several
 * of them, and the onContact listeners come last. Awake gathers the object's own colliders,
 * FixedUpdate empties the list of ropes cut in the step, and alreadyImplaed keeps a body from
 * being pinned twice. Impalable decides by collider whether its body may be pinned.
 */
#include "characters/Sharp.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "characters/Explosive.h"
#include "characters/Health.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"

namespace knot {
namespace {

template <class T>
bool Holds(const std::vector<Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
}

void HumanImpaleSound() {
    if (SoundManager* sm = SoundManager::Instance.get()) sm->PlayImpale(true);
}

}  // namespace

void Sharp::Awake() {
    allcollider.clear();
    // Inactive colliders are included, so one switched on later still counts as this object's own.
    for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>(true))
        allcollider.push_back(c);
}

void Sharp::FixedUpdate() {
    cuttedropesthisframe.clear();
}

void Sharp::OnCollisionEnter2D(const Collision2D& collision) {
    // otherCollider is this object's side of the contact, collider the side that was touched.
    if (!Holds(sharpColliders, collision.otherCollider) || Holds(allcollider, collision.collider)) return;
    GameObject* incoming = collision.gameObject();
    if (!incoming) return;

    if (RopePiece* piece = incoming->GetComponent<RopePiece>()) {
        Rope* rope = piece->ParentRope.get();
        if (rope && !Holds(cuttedropesthisframe, rope)) {
            // Copied before the cut, because afterwards some of these pieces may belong to another
            // rope.
            std::vector<Ref<RopePiece>> before = rope->ropePieces;
            cuttedropesthisframe.push_back(rope);
            rope->Cut({piece});
            // The half that the cut made is the same rope for this step: a
            // neighbouring piece touching next must not cut it again.
            for (auto& p : before)
                if (p && p->ParentRope && !Holds(cuttedropesthisframe, p->ParentRope.get()))
                    cuttedropesthisframe.push_back(p->ParentRope);
        }
    }
    if (Explosive* e = incoming->GetComponent<Explosive>()) e->Explode(0);

    Health* health = incoming->GetComponent<Health>();
    RagdollPart* limb = incoming->GetComponent<RagdollPart>();
    if (limb) {
        // A limb stands for its character's health; a limb without a character leads to no death.
        health = limb->Character_ ? limb->Character_->Health_.get() : nullptr;
        if (impaleSound) HumanImpaleSound();
    }
    if (health) {
        Vec2 point = collision.contacts.empty() ? Vec2{} : collision.contacts.front().point;
        health->Die({deathType, &transform(), point, limb});
    }
    if (canImpale) impale(collision.rigidbody, collision.collider);
    if (onContact.IsBound()) onContact.Invoke(collision.rigidbody);
}

void Sharp::impale(Rigidbody2D* rigid_, Collider2D* col) {
    if (!rigid_) {
        Log::Error("no rigid!!");
        return;
    }
    GameObject& go = rigid_->gameObject();
    Impalable* impalable = go.GetComponent<Impalable>();
    if (!impalable || Holds(alreadyImplaed, rigid_) || !impalable->IsThisColImpalable(col)) return;
    alreadyImplaed.push_back(rigid_);
    // The joint is added to the pinned body and ties it to the blade's body.
    go.AddComponent<FixedJoint2D>()->SetConnectedBody(rigidthis.get());
    impalable->GetImpaled(rigidthis.get());
    if (!impaleSound) return;
    if (go.GetComponent<RagdollPart>())
        HumanImpaleSound();
    else if (SoundManager* sm = SoundManager::Instance.get())
        sm->PlayImpale(false);
}

bool Impalable::IsThisColImpalable(const Collider2D* c) const {
    return impaleOnAllcols || Holds(impaleOnlyOnTheseCols, c);
}

}  // namespace knot
