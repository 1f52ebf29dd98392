#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class b2Body;
class b2Joint;
class b2World;

namespace knot {

class Physics2D;
class Rigidbody2D;

// A constraint between the Rigidbody2D on this object and a connected body,
// or the world when no connected body was ever set. The Box2D joint exists
// while the component is enabled and both bodies do; a joint whose connected
// body was destroyed holds nothing (it never falls back to the world).
// Anchors are points in the local space of each body's transform.
class Joint2D : public Component {
  public:
    ~Joint2D() override;

    Rigidbody2D* attachedRigidbody() const;
    Rigidbody2D* connectedBody() const { return connected_.get(); }
    void SetConnectedBody(Rigidbody2D* body);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // The Box2D joint, null while the joint holds nothing.
    b2Joint* joint() const { return joint_; }
    bool isHolding() const { return joint_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // Called with both bodies present; returns the new joint.
    virtual b2Joint* CreateJoint(b2World& world, b2Body* connected, b2Body* own) = 0;
    // After a mass change of either body: joints whose stiffness depends on mass refresh it.
    virtual void OnMassChanged() {}
    // Recreates the Box2D joint with the current settings.
    void Rebuild();
    bool hasConnectedBody() const { return everConnected_; }

  private:
    friend class Physics2D;
    void Build();
    void Release();
    void Forget() { joint_ = nullptr; }  // Box2D destroyed it with a body

    Physics2D* physics_ = nullptr;
    b2Joint* joint_ = nullptr;
    Ref<Rigidbody2D> connected_;
    bool everConnected_ = false;
    bool enableCollision_ = false;
    bool warnedNoBody_ = false;
};

class AnchoredJoint2D : public Joint2D {
  public:
    Vec2 anchor() const { return anchor_; }
    void SetAnchor(Vec2 anchor);
    // In the connected body's local space, or a world point without a connected body.
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vec2 anchor);
    // When on, the connected anchor is placed where the anchor lies as the joint is made.
    bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool on);

  protected:
    explicit AnchoredJoint2D(bool autoConnectedAnchor) : autoConnectedAnchor_(autoConnectedAnchor) {}
    // World points of both anchors, after filling in an automatic connected anchor.
    void ResolveAnchors(Vec2& worldAnchor, Vec2& worldConnectedAnchor);

  private:
    Vec2 anchor_;
    Vec2 connectedAnchor_;
    bool autoConnectedAnchor_;
};

struct JointAngleLimits2D {
    float min = 0;  // degrees
    float max = 0;
};

// Revolute joint: the bodies turn freely about a shared point, within limits if set.
class HingeJoint2D : public AnchoredJoint2D {
  public:
    HingeJoint2D() : AnchoredJoint2D(true) {}
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool on);
    // Angle of this body relative to the connected one, from the pose when the joint was made.
    JointAngleLimits2D limits() const { return limits_; }
    void SetLimits(JointAngleLimits2D limits);
    float jointAngle() const;  // degrees

  protected:
    b2Joint* CreateJoint(b2World& world, b2Body* connected, b2Body* own) override;

  private:
    JointAngleLimits2D limits_;
    bool useLimits_ = false;
};

// Distance joint with a spring: stiffness and damping come from the frequency
// and damping ratio and the bodies' masses, refreshed when a mass changes.
// A frequency of 0 holds the distance rigidly.
class SpringJoint2D : public AnchoredJoint2D {
  public:
    SpringJoint2D() : AnchoredJoint2D(false) {}
    float frequency() const { return frequency_; }
    void SetFrequency(float hertz);
    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);
    float distance() const { return distance_; }
    void SetDistance(float distance);
    // When on, the distance is the anchors' distance as the joint is made.
    bool autoConfigureDistance() const { return autoDistance_; }
    void SetAutoConfigureDistance(bool on);

  protected:
    b2Joint* CreateJoint(b2World& world, b2Body* connected, b2Body* own) override;
    void OnMassChanged() override;

  private:
    float frequency_ = 1;
    float dampingRatio_ = 0;
    float distance_ = 1;
    bool autoDistance_ = true;
};

// Weld joint: holds the bodies' relative position and angle.
class FixedJoint2D : public AnchoredJoint2D {
  public:
    FixedJoint2D() : AnchoredJoint2D(true) {}
    float frequency() const { return frequency_; }  // 0: rigid
    void SetFrequency(float hertz);
    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);

  protected:
    b2Joint* CreateJoint(b2World& world, b2Body* connected, b2Body* own) override;
    void OnMassChanged() override;

  private:
    float frequency_ = 0;
    float dampingRatio_ = 0;
};

}  // namespace knot
