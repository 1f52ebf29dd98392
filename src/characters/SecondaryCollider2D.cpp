/*
 * Hands the 2D contact hooks of its object, with their arguments unchanged, to the event list for
 * each kind, and does nothing when that list has nothing bound to it.
 */
#include "characters/SecondaryCollider2D.h"

namespace knot {

void SecondaryCollider2D::OnCollisionEnter2D(const Collision2D& collision) {
    if (onCollisionEnter2D.IsBound()) onCollisionEnter2D.Invoke(collision);
}

void SecondaryCollider2D::OnCollisionStay2D(const Collision2D& collision) {
    if (onCollisionStay2D.IsBound()) onCollisionStay2D.Invoke(collision);
}

void SecondaryCollider2D::OnTriggerEnter2D(Collider2D& other) {
    if (onTriggerEnter2D.IsBound()) onTriggerEnter2D.Invoke(other);
}

void SecondaryCollider2D::OnTriggerStay2D(Collider2D& other) {
    if (onTriggerStay2D.IsBound()) onTriggerStay2D.Invoke(other);
}

}  // namespace knot
