#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

class b2Body;

namespace knot {

class Physics2D;
class Collider2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class CollisionDetectionMode2D { Discrete, Continuous };
enum class ForceMode2D { Force, Impulse };

// A body of the 2D world. Its transform follows the body after every step,
// and moving the transform from game code teleports the body before the next
// one. Colliders on this object and on children without a body of their own
// are its shapes. Values can be set before or after the body exists; a
// non-finite value is refused with a log error (Box2D would assert on it).
class Rigidbody2D : public Component {
  public:
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }

    // Exact: the shapes only place the centre of mass and shape the inertia.
    float mass() const { return mass_; }
    void SetMass(float mass);
    float inertia() const;
    Vec2 worldCenterOfMass() const;

    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);

    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // A body that is not simulated takes no part in steps, contacts or queries.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // The body's pose; setting it moves the transform too.
    Vec2 position() const;
    void SetPosition(Vec2 position);
    float rotation() const;  // degrees
    void SetRotation(float degrees);
    // A world point in the body's own frame (its pose, without the transform's scale).
    Vec2 GetPoint(Vec2 point) const;

    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    bool IsAwake() const;
    void WakeUp();

    b2Body* body() const { return body_; }
    const std::vector<Collider2D*>& attachedColliders() const { return attached_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Physics2D;
    friend class Collider2D;

    void CreateBody();
    void DestroyBody();
    void ApplyMass();
    void SyncFromTransform();
    // `parentFrame`: the parent transform's current world frame, or null at the root.
    void WritePoseToTransform(const Transform::Frame* parentFrame);
    bool Refuse(const char* what, float value) const;
    bool Refuse(const char* what, Vec2 value) const;
    int HierarchyDepth() const;

    Physics2D* physics_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> attached_;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1;
    Vec2 velocity_;              // kept while there is no body
    float angularVelocity_ = 0;  // degrees per second, kept while there is no body
    bool simulated_ = true;
    bool freezeRotation_ = false;
    std::uint64_t stamp_ = 0;            // transform stamp that the body's pose matches
    const Transform* parent_ = nullptr;  // parent when the depth was taken
    int depth_ = 0;
};

}  // namespace knot
