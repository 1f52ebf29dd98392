#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"

namespace knot {

// Marks a collider as part of another object (`MainObject`), so that queries
// looking for the main object's components find it through this collider,
// and forwards the collider object's contact hooks to scene event lists.
class SecondaryCollider2D : public Component {
  public:
    class CollisionEvent : public EventList<const Collision2D&> {};
    class TriggerEvent : public EventList<Collider2D&> {};

    Ref<Collider2D> Collider_;
    Ref<GameObject> MainObject;
    CollisionEvent onCollisionEnter2D;
    CollisionEvent onCollisionStay2D;
    TriggerEvent onTriggerEnter2D;
    TriggerEvent onTriggerStay2D;

    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnCollisionStay2D(const Collision2D& collision) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerStay2D(Collider2D& other) override;
};

}  // namespace knot
