/*
 * Hands a reported 3D contact, unchanged, to the event list for its kind, and does nothing when
 * that list has nothing bound; enter and stay have separate lists.
 */
#include "characters/SecondaryCollider.h"

namespace knot {

void SecondaryCollider::OnCollisionEnter(const Collision& collision) {
    if (onCollisionEnter.IsBound()) onCollisionEnter.Invoke(collision);
}

void SecondaryCollider::OnCollisionStay(const Collision& collision) {
    if (onCollisionStay.IsBound()) onCollisionStay.Invoke(collision);
}

void SecondaryCollider::OnTriggerEnter(Collider& other) {
    if (onTriggerEnter.IsBound()) onTriggerEnter.Invoke(other);
}

void SecondaryCollider::OnTriggerStay(Collider& other) {
    if (onTriggerStay.IsBound()) onTriggerStay.Invoke(other);
}

}  // namespace knot
