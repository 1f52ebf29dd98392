#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace knot {

class Physics3D;

// The small 3D layer: static spheres and boxes for the secondary colliders
// and the 3D vision query. Shapes follow their transform (position, rotation
// about z, scale); nothing is simulated, so no contacts are raised.
class Collider : public Component {
  public:
    bool isTrigger = false;
    // World-space box around the shape.
    virtual Bounds bounds() const = 0;
    virtual bool OverlapsSphere(Vec3 center, float radius) const = 0;
    // Distance along a unit direction to where the ray enters the shape; a
    // ray that starts inside misses.
    virtual bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, float& distance,
                         Vec3& normal) const = 0;

    void OnEnable() override;
    void OnDisable() override;

  private:
    Physics3D* physics_ = nullptr;
};

class SphereCollider : public Collider {
  public:
    Vec3 center;
    float radius = 0.5f;

    Vec3 worldCenter() const;
    float worldRadius() const;
    Bounds bounds() const override;
    bool OverlapsSphere(Vec3 center, float radius) const override;
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, float& distance,
                 Vec3& normal) const override;
};

class BoxCollider : public Collider {
  public:
    Vec3 center;
    Vec3 size{1, 1, 1};

    Bounds bounds() const override;
    bool OverlapsSphere(Vec3 center, float radius) const override;
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, float& distance,
                 Vec3& normal) const override;

  private:
    // The box in world space: centre, half sizes and the rotation about z.
    void WorldBox(Vec3& c, Vec3& half, float& cs, float& sn) const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// A 3D contact, as the secondary colliders forward it.
struct Collision {
    Collider* collider = nullptr;
    std::vector<Vec3> points;
    Vec3 relativeVelocity;
};

class Physics3D final : public EngineSystem {
  public:
    Physics3D();
    ~Physics3D() override;
    static Physics3D& Get();

    // Whether queries report trigger colliders; global, like its 2D twin.
    bool queriesHitTriggers = true;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Colliders overlapping the sphere, at most `maxColliders` of them, in the order they were enabled.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask = 0xFFFFFFFFu,
                                         std::size_t maxColliders = SIZE_MAX);
    // The nearest collider the ray enters, or an empty hit.
    RaycastHit Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                       std::uint32_t layerMask = 0xFFFFFFFFu);

    void Add(Collider* c) { colliders_.push_back(c); }
    void Remove(Collider* c);

  private:
    bool Accepts(const Collider& c, std::uint32_t layerMask) const;

    static inline Physics3D* instance_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<Collider*> colliders_;
};

}  // namespace knot
