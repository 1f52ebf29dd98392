#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics3D.h"

namespace knot {

// The 3D twin of SecondaryCollider2D: names the main object a 3D collider
// belongs to, and forwards the collider's contact callbacks to scene event
// lists. The 3D layer simulates nothing, so only code that reports a 3D
// contact (calling these entry points) raises them.
class SecondaryCollider : public Component {
  public:
    class CollisionEvent : public EventList<const Collision&> {};
    class TriggerEvent : public EventList<Collider&> {};

    Ref<Collider> Collider_;
    Ref<GameObject> MainObject;
    CollisionEvent onCollisionEnter;
    CollisionEvent onCollisionStay;
    TriggerEvent onTriggerEnter;
    TriggerEvent onTriggerStay;

    void OnCollisionEnter(const Collision& collision);
    void OnCollisionStay(const Collision& collision);
    void OnTriggerEnter(Collider& other);
    void OnTriggerStay(Collider& other);
};

}  // namespace knot
