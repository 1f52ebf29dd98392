#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class GameObject;

// 2D affine pose (rotation about z, non-uniform scale) with a z offset, as a
// 2D game needs; x and y rotations are kept for completeness only.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;  // columns: x axis (a, b), y axis (c, d)
    float tx = 0, ty = 0, tz = 0, sz = 1;

    Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z * sz + tz}; }
    Vec3 ApplyVector(Vec3 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y, v.z * sz}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
};

// Position, rotation and scale of a GameObject, relative to its parent.
class Transform : public Object {
  public:
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}
    ~Transform() override;

    GameObject& gameObject() const { return *gameObject_; }

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, like a designer dragging an object
    // onto a new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    Transform& root();
    // Direct child by name, or a path "a/b/c" of names.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e);
    float localRotationZ() const { return localEuler_.z; }
    void SetLocalRotationZ(float degrees);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 position() const;
    void SetPosition(Vec3 world);
    // World rotation about z in degrees.
    float rotationZ() const;
    void SetRotationZ(float degrees);
    // World x, y and z rotation at once, keeping the world z: SetPosition
    // and SetRotationZ in one walk up the parents.
    void SetPose2D(Vec2 world, float degrees);
    // This transform's world frame, taken once to pose many children.
    struct Frame {
        Affine2 toWorld, fromWorld;
        float rotationZ = 0;
    };
    Frame worldFrame() const;
    // SetPose2D with the parent's frame already taken (`parentFrame` must be
    // the parent's current one).
    void SetPose2D(Vec2 world, float degrees, const Frame& parentFrame);
    Vec3 eulerAngles() const;
    Vec3 lossyScale() const;

    Vec3 right() const;
    Vec3 up() const;

    Vec3 TransformPoint(Vec3 local) const { return localToWorld().Apply(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return localToWorld().Inverse().Apply(world); }
    Vec3 TransformDirection(Vec3 local) const;
    Vec3 InverseTransformDirection(Vec3 world) const;
    Vec3 TransformVector(Vec3 local) const { return localToWorld().ApplyVector(local); }

    Affine2 localToWorld() const;
    Affine2 localMatrix() const;

    // Grows whenever this transform or one of its ancestors moves; physics
    // compares it with the stamp it left after writing a body's pose.
    std::uint64_t changeStamp() const;
    std::uint64_t ownChangeStamp() const { return stamp_; }
    // The newest stamp handed out to any transform: unchanged means nothing moved.
    static std::uint64_t lastChangeStamp();

  private:
    friend class GameObject;
    friend class Engine;
    void Touch();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_;
    Vec3 localEuler_;
    Vec3 localScale_ = Vec3::One();
    std::uint64_t stamp_ = 0;
};

}  // namespace knot
