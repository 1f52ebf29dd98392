#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class CapsuleCollider2D;
class Collider2D;
class EdgeCollider2D;
class HingeJoint2D;
class Joint2D;
class Rigidbody2D;
class Rope;
class SpringJoint2D;

// One link of a rope: a small body with one joint, of its rope's kind, tying
// it to the body before it in the chain.
class RopePiece : public Component {
  public:
    Ref<Rope> ParentRope;
    Ref<CapsuleCollider2D> capsuleCollider_;
    // Spans the gap to the body this piece is jointed to, so that a swipe
    // between two pieces still meets the rope.
    Ref<EdgeCollider2D> edgeCollider;
    Ref<SpringJoint2D> springeJoint_;
    Ref<HingeJoint2D> hingeJoint_;
    Ref<Rigidbody2D> Rigid;

    // Body values and the joint of the parent rope's kind (set ParentRope first).
    void Init(float mass, float drag, float angdrag, float springJointFrequency, float lengthOfEachLink,
              Vec2 speedadjust);
    void SetConnectedBody(Rigidbody2D* connectedbody);
    void SetAnchors(Vec2 anchor, Vec2 connectedAnchor);
    void IgnoreCollision(const std::vector<Collider2D*>& otherobjCollider, bool ignore);
    // The joint of the parent rope's kind; null without a parent rope or joint.
    Joint2D* ActiveJoint() const;

    void Update() override;

  private:
    std::vector<Vec2> edgePoints_ = std::vector<Vec2>(2);
};

}  // namespace knot
