#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace knot {

class Physics2D;
class Rigidbody2D;

// A shape of the 2D world. It belongs to the Rigidbody2D on its object or the
// nearest one above it, else to a static body of its own that follows the
// transform. Sizes are in the transform's local space and follow its scale.
// A trigger (`isTrigger`) senses overlaps without pushing.
class Collider2D : public Component {
  public:
    ~Collider2D() override;

    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // The body this collider belongs to; null when it is static.
    Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
    // World-space box around the shapes; empty at the transform while the collider is off.
    Bounds bounds() const;
    bool OverlapPoint(Vec2 point) const;
    bool IsTouching(const Collider2D& other) const;
    // Whether the collider has shapes in the world now.
    bool isAttached() const { return body_ != nullptr; }
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Receives the shapes of a collider, already in its body's local space.
    class ShapeSink {
      public:
        virtual ~ShapeSink() = default;
        virtual void Add(const b2Shape& shape) = 0;
    };

  protected:
    // Adds the collider's shapes, mapping local points with `toBody`
    // (which carries the transform's scale).
    virtual void BuildShapes(ShapeSink& sink, const Affine2& toBody) const = 0;
    // Rebuilds the shapes after a size change.
    void Rebuild();
    const Affine2& toBody() const { return toBody_; }
    b2Body* body() const { return body_; }
    // After editing shapes in place: refresh the broad-phase boxes.
    void RefreshProxies();
    static void AddPolygon(ShapeSink& sink, const std::vector<Vec2>& points);

  private:
    friend class Physics2D;
    friend class Rigidbody2D;

    void Attach();
    void Detach();
    void ForgetBody();  // the body is going away with its fixtures
    void CreateFixtures();
    void DestroyFixtures();
    Rigidbody2D* FindBody() const;
    Affine2 ComputeToBody() const;
    void SyncFromTransform();

    Physics2D* physics_ = nullptr;
    b2Body* body_ = nullptr;
    b2Body* ownBody_ = nullptr;  // the static body of a collider with no Rigidbody2D
    Rigidbody2D* rigidbody_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    std::vector<Collider2D*> ignoring_;  // partners of IgnoreCollision, to clean up on destroy
    Affine2 toBody_;
    Vec2 offset_;
    float friction_ = 0.4f;
    float bounciness_ = 0;
    bool isTrigger_ = false;
    std::uint64_t stamp_ = 0;
    int layer_ = 0;
};

class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

  protected:
    void BuildShapes(ShapeSink& sink, const Affine2& toBody) const override;

  private:
    float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);

  protected:
    void BuildShapes(ShapeSink& sink, const Affine2& toBody) const override;

  private:
    Vec2 size_{1, 1};
};

enum class CapsuleDirection2D { Vertical, Horizontal };

// A box with round ends, made of two circles and the box between them.
class CapsuleCollider2D : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);
    CapsuleDirection2D direction() const { return direction_; }
    void SetDirection(CapsuleDirection2D direction);

  protected:
    void BuildShapes(ShapeSink& sink, const Affine2& toBody) const override;

  private:
    Vec2 size_{0.5f, 1};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

// A line through two or more points. SetPoints with the same number of points
// edits the shape in place, so a collider refreshed every frame keeps its contacts.
class EdgeCollider2D : public Collider2D {
  public:
    const std::vector<Vec2>& points() const { return points_; }
    // Fewer than two points, or a non-finite one, is refused with a log error.
    bool SetPoints(const std::vector<Vec2>& points);
    int pointCount() const { return static_cast<int>(points_.size()); }

  protected:
    void BuildShapes(ShapeSink& sink, const Affine2& toBody) const override;

  private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

// A simple polygon, convex or not (a concave one is split into triangles).
class PolygonCollider2D : public Collider2D {
  public:
    const std::vector<Vec2>& points() const { return points_; }
    // Fewer than three points, or a non-finite one, is refused with a log error.
    bool SetPoints(const std::vector<Vec2>& points);

  protected:
    void BuildShapes(ShapeSink& sink, const Affine2& toBody) const override;

  private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace knot
