/*
 * Keeps a Box2D joint in step with each joint component. Build releases the old joint, checks that
 * both bodies exist and differ, syncs the transforms and asks the subclass's CreateJoint for a new
 * one. Setters store their value, then either edit the live joint or rebuild it. The connected
 * body is Box2D's body A and the component's own body its B, which sets the sign of angles.
 * Physics2D keeps the enabled joints and calls back when a missing body appears, a mass changes or
 * Box2D destroys a joint. No joint may be made or destroyed while the world steps.
 */
#include "engine/physics/Joint2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace knot {
namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

b2Vec2 B2(Vec2 v) {
    return {v.x, v.y};
}

}  // namespace

// A joint that was never enabled has no physics_, so there is nothing to undo.
Joint2D::~Joint2D() {
    if (physics_) {
        Release();
        physics_->RemoveJoint(this);
    }
}

Rigidbody2D* Joint2D::attachedRigidbody() const {
    return GetComponent<Rigidbody2D>();
}

// everConnected_ is kept apart from the reference so that Build can tell a joint to the world
// (null was passed) from one whose connected body has since been destroyed.
void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    connected_ = body;
    everConnected_ = body != nullptr;
    Rebuild();
}

void Joint2D::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Rebuild();
}

// Registers before building: if Build gives up because a body is missing, Physics2D::OnBodyCreated
// can still find the joint and build it later.
void Joint2D::OnEnable() {
    physics_ = &Physics2D::Get();
    physics_->AddJoint(this);
    Build();
}

void Joint2D::OnDisable() {
    Release();
    if (physics_) physics_->RemoveJoint(this);
}

void Joint2D::Rebuild() {
    if (isActiveAndEnabled()) Build();
}

void Joint2D::Release() {
    if (!joint_) return;
    if (physics_->locked()) {
        Log::Error(typeName(), " on '", name(), "': cannot remove a joint while the world steps");
        return;
    }
    physics_->world().DestroyJoint(joint_);
    joint_ = nullptr;
}

void Joint2D::Build() {
    Release();
    // Release leaves joint_ set only when the world is locked. Carrying on would overwrite the
    // pointer and lose the old joint.
    if (joint_) return;
    if (physics_->locked()) {
        Log::Error(typeName(), " on '", name(), "': cannot make a joint while the world steps");
        return;
    }
    Rigidbody2D* own = attachedRigidbody();
    if (!own) {
        if (!warnedNoBody_) Log::Error(typeName(), " on '", name(), "' needs a Rigidbody2D on its object");
        warnedNoBody_ = true;
        return;
    }
    if (!own->body()) return;  // made when the body comes back
    b2Body* other = physics_->groundBody();
    if (everConnected_) {
        Rigidbody2D* c = connected_.get();
        if (!c || !c->body()) return;  // gone, or waiting for its body
        other = c->body();
    }
    if (other == own->body()) {
        Log::Error(typeName(), " on '", name(), "' is connected to its own body; it holds nothing");
        return;
    }
    // CreateJoint reads body positions and angles for its local anchors and reference angle, so
    // moved transforms must reach the bodies first.
    physics_->SyncTransforms();
    joint_ = CreateJoint(physics_->world(), other, own->body());
    // The way back from Box2D: when a body takes the joint with it, SayGoodbye uses this pointer
    // to call Forget.
    if (joint_) joint_->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(this);
}

void AnchoredJoint2D::SetAnchor(Vec2 anchor) {
    if (!Finite(anchor)) {
        Log::Error(typeName(), " on '", name(), "': anchor ", anchor, " refused");
        return;
    }
    anchor_ = anchor;
    Rebuild();
}

void AnchoredJoint2D::SetConnectedAnchor(Vec2 anchor) {
    if (!Finite(anchor)) {
        Log::Error(typeName(), " on '", name(), "': connected anchor ", anchor, " refused");
        return;
    }
    connectedAnchor_ = anchor;
    Rebuild();
}

void AnchoredJoint2D::SetAutoConfigureConnectedAnchor(bool on) {
    autoConnectedAnchor_ = on;
    Rebuild();
}

// Example without rotation or scale: anchor (1, 0) on an object at (2, 3) lies at world (3, 3).
// With the connected body at (5, 3), an automatic connected anchor is stored as (-2, 0) and maps
// back to (3, 3). Without a connected body the world point itself is stored.
void AnchoredJoint2D::ResolveAnchors(Vec2& worldAnchor, Vec2& worldConnected) {
    worldAnchor = transform().TransformPoint(Vec3(anchor_)).xy();
    Rigidbody2D* c = hasConnectedBody() ? connectedBody() : nullptr;
    if (autoConfigureConnectedAnchor())
        connectedAnchor_ = c ? c->transform().InverseTransformPoint(Vec3(worldAnchor)).xy() : worldAnchor;
    worldConnected = c ? c->transform().TransformPoint(Vec3(connectedAnchor_)).xy() : connectedAnchor_;
}

void HingeJoint2D::SetUseLimits(bool on) {
    useLimits_ = on;
    if (auto* j = static_cast<b2RevoluteJoint*>(joint())) j->EnableLimit(on);
}

void HingeJoint2D::SetLimits(JointAngleLimits2D limits) {
    if (!std::isfinite(limits.min) || !std::isfinite(limits.max)) {
        Log::Error("HingeJoint2D on '", name(), "': limits ", limits.min, " to ", limits.max, " refused");
        return;
    }
    limits_ = limits;
    // Limits given in reverse are accepted: 30 to -45 reaches Box2D as -45 to 30 degrees, in
    // radians, while limits() still returns them as given.
    if (auto* j = static_cast<b2RevoluteJoint*>(joint()))
        j->SetLimits(std::min(limits.min, limits.max) * kDeg2Rad,
                     std::max(limits.min, limits.max) * kDeg2Rad);
}

float HingeJoint2D::jointAngle() const {
    auto* j = static_cast<b2RevoluteJoint*>(joint());
    return j ? j->GetJointAngle() * kRad2Deg : 0.0f;
}

b2Joint* HingeJoint2D::CreateJoint(b2World& world, b2Body* connected, b2Body* own) {
    Vec2 wa, wc;
    ResolveAnchors(wa, wc);
    b2RevoluteJointDef def;
    def.bodyA = connected;
    def.bodyB = own;
    def.localAnchorA = connected->GetLocalPoint(B2(wc));
    def.localAnchorB = own->GetLocalPoint(B2(wa));
    // The pose at creation counts as zero: own body at 90 degrees and connected at 30 give a
    // reference of 60, so jointAngle starts at 0.
    def.referenceAngle = own->GetAngle() - connected->GetAngle();
    def.enableLimit = useLimits_;
    def.lowerAngle = std::min(limits_.min, limits_.max) * kDeg2Rad;
    def.upperAngle = std::max(limits_.min, limits_.max) * kDeg2Rad;
    def.collideConnected = enableCollision();
    return world.CreateJoint(&def);
}

namespace {

// A spring between the lengths it may take; frequency 0 pins the length.
void ApplySpring(b2DistanceJoint& j, float distance, float frequency, float ratio) {
    float length = std::max(distance, b2_linearSlop);
    j.SetLength(length);
    if (frequency > 0) {
        j.SetMinLength(0);
        j.SetMaxLength(FLT_MAX);
        float stiffness, damping;
        // The result depends on the masses of both bodies, so it has to be worked out again
        // whenever one changes.
        b2LinearStiffness(stiffness, damping, frequency, ratio, j.GetBodyA(), j.GetBodyB());
        j.SetStiffness(stiffness);
        j.SetDamping(damping);
    } else {
        j.SetMinLength(length);
        j.SetMaxLength(length);
        j.SetStiffness(0);
        j.SetDamping(0);
    }
}

}  // namespace

void SpringJoint2D::SetFrequency(float hertz) {
    if (!std::isfinite(hertz) || hertz < 0) {
        Log::Error("SpringJoint2D on '", name(), "': frequency ", hertz, " refused");
        return;
    }
    frequency_ = hertz;
    OnMassChanged();
}

void SpringJoint2D::SetDampingRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < 0) {
        Log::Error("SpringJoint2D on '", name(), "': damping ratio ", ratio, " refused");
        return;
    }
    dampingRatio_ = ratio;
    OnMassChanged();
}

void SpringJoint2D::SetDistance(float distance) {
    if (!std::isfinite(distance) || distance < 0) {
        Log::Error("SpringJoint2D on '", name(), "': distance ", distance, " refused");
        return;
    }
    distance_ = distance;
    // Reaches the live joint at once, but while autoDistance_ is on the next build measures the
    // distance anew.
    OnMassChanged();
}

void SpringJoint2D::SetAutoConfigureDistance(bool on) {
    autoDistance_ = on;
    // Only CreateJoint measures the distance, so switching on needs a rebuild; switching off keeps
    // the last value.
    if (on) Rebuild();
}

void SpringJoint2D::OnMassChanged() {
    if (auto* j = static_cast<b2DistanceJoint*>(joint()))
        ApplySpring(*j, distance_, frequency_, dampingRatio_);
}

b2Joint* SpringJoint2D::CreateJoint(b2World& world, b2Body* connected, b2Body* own) {
    Vec2 wa, wc;
    ResolveAnchors(wa, wc);
    // Anchors at (0, 0) and (3, 4) store 5, which distance() then reports.
    if (autoDistance_) distance_ = Vec2::Distance(wa, wc);
    b2DistanceJointDef def;
    def.bodyA = connected;
    def.bodyB = own;
    def.localAnchorA = connected->GetLocalPoint(B2(wc));
    def.localAnchorB = own->GetLocalPoint(B2(wa));
    def.length = std::max(distance_, b2_linearSlop);
    def.collideConnected = enableCollision();
    auto* j = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
    // Called directly because joint() is still null until Build stores the result.
    ApplySpring(*j, distance_, frequency_, dampingRatio_);
    return j;
}

void FixedJoint2D::SetFrequency(float hertz) {
    if (!std::isfinite(hertz) || hertz < 0) {
        Log::Error("FixedJoint2D on '", name(), "': frequency ", hertz, " refused");
        return;
    }
    frequency_ = hertz;
    OnMassChanged();
}

void FixedJoint2D::SetDampingRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < 0) {
        Log::Error("FixedJoint2D on '", name(), "': damping ratio ", ratio, " refused");
        return;
    }
    dampingRatio_ = ratio;
    OnMassChanged();
}

// Also serves the setters as the way to update a live joint without a rebuild. At frequency 0 both
// values stay 0, which Box2D's weld joint takes as rigid.
void FixedJoint2D::OnMassChanged() {
    auto* j = static_cast<b2WeldJoint*>(joint());
    if (!j) return;
    float stiffness = 0, damping = 0;
    if (frequency_ > 0)
        b2AngularStiffness(stiffness, damping, frequency_, dampingRatio_, j->GetBodyA(), j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
}

b2Joint* FixedJoint2D::CreateJoint(b2World& world, b2Body* connected, b2Body* own) {
    Vec2 wa, wc;
    ResolveAnchors(wa, wc);
    b2WeldJointDef def;
    def.bodyA = connected;
    def.bodyB = own;
    def.localAnchorA = connected->GetLocalPoint(B2(wc));
    def.localAnchorB = own->GetLocalPoint(B2(wa));
    def.referenceAngle = own->GetAngle() - connected->GetAngle();
    def.collideConnected = enableCollision();
    if (frequency_ > 0)
        b2AngularStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, connected, own);
    return world.CreateJoint(&def);
}

}  // namespace knot
