/*
 * Pins bodies to a pad by adding a fixed joint to each body that touches it. Awake lists the pad's
 * own colliders, a collision is filtered against that list and the sticky ones, and Stick then
 * makes the joint and tells the character. The second component only answers whether a collider
 * may stick and passes on an event.
 */
#include "characters/Glue.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "characters/CharacterC.h"
#include "characters/RagdollPart.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace knot {
namespace {

bool Holds(const std::vector<Ref<Collider2D>>& list, const Collider2D* c) {
    return std::any_of(list.begin(), list.end(), [c](const Ref<Collider2D>& r) { return r.get() == c; });
}

}  // namespace

void Glue::Awake() {
    allcollider.clear();
    // Inactive children are included, so parts switched on later are also known as the pad's own.
    for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>(true))
        allcollider.push_back(c);
}

void Glue::OnCollisionEnter2D(const Collision2D& collision) {
    // otherCollider is the pad's side of the contact and must be sticky. collider is the incoming
    // side and must not belong to the pad, or the pad would glue itself.
    if (!Holds(stickyColliders, collision.otherCollider) || Holds(allcollider, collision.collider)) return;
    Stick(collision.rigidbody);
    if (onSticking.IsBound()) onSticking.Invoke(collision.rigidbody);
}

void Glue::Stick(Rigidbody2D* rigid_) {
    if (!rigid_) {
        Log::Error("no rigid!!");
        return;
    }
    GameObject& go = rigid_->gameObject();
    if (RagdollPart* limb = go.GetComponent<RagdollPart>())
        if (CharacterC* c = limb->Character_.get()) c->OnStuckToGlue();
    alreadyStuck.push_back(rigid_);
    // The joint lives on the stuck body, not on the pad, and so goes away with that body.
    go.AddComponent<FixedJoint2D>()->SetConnectedBody(rigidthis.get());
    if (stickingSound)
        if (SoundManager* sm = SoundManager::Instance.get()) sm->PlaySticking();
}

bool StickToGlue::IsThisColStickable(const Collider2D* c) const {
    return stickOnAllcols || Holds(stickOnlyOnTheseCols, c);
}

}  // namespace knot
