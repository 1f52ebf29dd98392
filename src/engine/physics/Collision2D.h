#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace knot {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

// One point of a contact, in world space. The normal points from the incoming
// collider towards the collider that receives the hook.
struct ContactPoint2D {
    Vec2 point;
    Vec2 normal;
    float separation = 0;  // negative while the shapes overlap
};

// What a collision hook receives. `collider` and `rigidbody` are the incoming
// side, `otherCollider` and `otherRigidbody` the receiving side. The pointers
// stay valid for the length of the hook call; keep a Ref to hold on longer.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr;       // null when the incoming collider is static
    Rigidbody2D* otherRigidbody = nullptr;  // null when the receiving collider is static
    std::vector<ContactPoint2D> contacts;   // empty on exit and for triggers
    // Velocity of the incoming body relative to the receiving one, taken
    // before the step resolved the contact (what an impact sound wants).
    Vec2 relativeVelocity;

    // The incoming body's object, or the incoming collider's when it has no body.
    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

// One hit of a query. The pointers stay valid until the end of the frame step
// (destruction is deferred); keep a Ref to hold on longer.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // null when the collider is static
    Transform* transform = nullptr;    // the body's transform, else the collider's
    Vec2 point;
    Vec2 normal;
    float distance = 0;  // from the query's origin, along its direction
    float fraction = 0;  // distance over the query's length

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace knot
