#include "rope/RopePiece.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "rope/Rope.h"

namespace knot {
namespace {

// How far the edge's far end may lag behind the neighbour before it is
// moved. It ends inside the neighbour's round body (radius 0.05 in the
// template), so a lag below that leaves no gap for a swipe to pass through;
// every move costs a broad-phase update.
constexpr float kEdgeTolerance = 0.02f;

}  // namespace

void RopePiece::Init(float mass, float drag, float angdrag, float springJointFrequency,
                     float lengthOfEachLink, Vec2 speedadjust) {
    if (Rigidbody2D* rb = Rigid.get()) {
        rb->SetMass(mass);
        rb->SetDrag(drag);
        rb->SetAngularDrag(angdrag);
        rb->SetVelocity(speedadjust);
    }
    Rope* rope = ParentRope.get();
    if (!rope) return;
    if (rope->JointType == JointTypes::Hinge) {
        auto* hinge = gameObject().AddComponent<HingeJoint2D>();
        hinge->SetAutoConfigureConnectedAnchor(true);
        hingeJoint_ = hinge;
    } else {
        auto* spring = gameObject().AddComponent<SpringJoint2D>();
        spring->SetFrequency(springJointFrequency);
        spring->SetDistance(lengthOfEachLink);
        spring->SetAutoConfigureDistance(false);
        springeJoint_ = spring;
    }
}

Joint2D* RopePiece::ActiveJoint() const {
    Rope* rope = ParentRope.get();
    if (!rope) return nullptr;
    if (rope->JointType == JointTypes::Hinge) return hingeJoint_.get();
    return springeJoint_.get();
}

void RopePiece::SetConnectedBody(Rigidbody2D* connectedbody) {
    if (Joint2D* j = ActiveJoint()) j->SetConnectedBody(connectedbody);
}

void RopePiece::SetAnchors(Vec2 anchor, Vec2 connectedAnchor) {
    Rope* rope = ParentRope.get();
    if (!rope) return;
    if (rope->JointType == JointTypes::Hinge) {
        if (HingeJoint2D* h = hingeJoint_.get()) h->SetAnchor(anchor);
    } else if (SpringJoint2D* s = springeJoint_.get()) {
        s->SetAnchor(anchor);
        s->SetConnectedAnchor(connectedAnchor);
    }
}

void RopePiece::IgnoreCollision(const std::vector<Collider2D*>& otherobjCollider, bool ignore) {
    Physics2D* physics = Physics2D::TryGet();
    if (!physics) return;
    CapsuleCollider2D* capsule = capsuleCollider_.get();
    EdgeCollider2D* edge = edgeCollider.get();
    for (Collider2D* c : otherobjCollider) {
        if (!c) continue;
        if (capsule) physics->IgnoreCollision(*c, *capsule, ignore);
        if (edge) physics->IgnoreCollision(*c, *edge, ignore);
    }
}

void RopePiece::Update() {
    EdgeCollider2D* edge = edgeCollider.get();
    Joint2D* joint = edge ? ActiveJoint() : nullptr;
    Rigidbody2D* other = joint ? joint->connectedBody() : nullptr;
    if (!other) return;
    Rigidbody2D* self = Rigid.get();
    Vec2 local;
    if (self && self->body() && other->body() && transform().lossyScale() == Vec3::One()) {
        // The bodies' poses are the transforms' after every step, and cheaper to read.
        local = self->GetPoint(other->position());
    } else {
        local = transform().InverseTransformPoint(other->transform().position()).xy();
    }
    // A zero-length edge is no shape Box2D accepts; keep the last one.
    if (local.sqrMagnitude() < 1e-8f) return;
    const std::vector<Vec2>& now = edge->points();
    if (now.size() == 2 && now[0] == Vec2{} &&
        (now[1] - local).sqrMagnitude() < kEdgeTolerance * kEdgeTolerance)
        return;
    edgePoints_[0] = {0, 0};
    edgePoints_[1] = local;
    edge->SetPoints(edgePoints_);
}

}  // namespace knot
