#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"

// The game's own physics queries: what lies under a point, and what a looker
// can see of a kind of object within reach.
namespace knot::Utility {

// One object found by a vision query and how far it is.
struct hitinfo {
    Transform* Transform_ = nullptr;
    float Distance = 0;
};

namespace detail {
using Has = std::function<bool(const GameObject&)>;
std::vector<GameObject*> RayCastOnTouch2D(Vec2 pos, std::uint32_t layers, bool hitTriggers, const Has& has);
std::vector<hitinfo> LookForPhysicObjects2D(Vec2 origin, float maxDistance, std::uint32_t TargetlayerMask,
                                            std::uint32_t ObsticleLayerMask,
                                            const std::vector<std::string>& targetTags,
                                            Physics2D& physicScene, const Has& has);
std::vector<hitinfo> LookForPhysicObjects(Vec3 origin, float maxDistance,
                                          std::uint32_t ObstacleAndTargetlayerMask,
                                          const std::vector<std::string>& targetTags, Physics3D& physicScene,
                                          bool canSeeThroughObstacles, const Has& has);

template <class T>
bool Carries(const GameObject& go) {
    return go.GetComponent<T>() != nullptr;
}
template <class T>
std::vector<T*> Components(const std::vector<hitinfo>& hits) {
    std::vector<T*> out;
    for (const hitinfo& h : hits)
        out.push_back(h.Transform_->gameObject().GetComponent<T>());
    return out;
}
}  // namespace detail

// Every T on the objects under `pos` (a body's object, or a static
// collider's own), in the order the physics reports them. Sets the global
// `queriesHitTriggers` to `hitTriggers` first, and leaves it so.
template <class T>
std::vector<T*> RayCastOnTouch2D(Vec2 pos, std::uint32_t layers, bool hitTriggers) {
    std::vector<T*> out;
    for (GameObject* go : detail::RayCastOnTouch2D(pos, layers, hitTriggers, detail::Carries<T>))
        out.push_back(go->GetComponent<T>());
    return out;
}

// The T within `maxDistance` of `origin` on the target layers and not hidden
// behind a collider of the obstacle layers, nearest first. A collider with a
// SecondaryCollider2D counts for its main object.
template <class T>
std::vector<T*> LookForPhysicObjects2D(Vec2 origin, float maxDistance, std::uint32_t TargetlayerMask,
                                       std::uint32_t ObsticleLayerMask,
                                       const std::vector<std::string>& targetTags, Physics2D& physicScene) {
    return detail::Components<T>(detail::LookForPhysicObjects2D(origin, maxDistance, TargetlayerMask,
                                                                ObsticleLayerMask, targetTags, physicScene,
                                                                detail::Carries<T>));
}

// The same among the 3D colliders; with `canSeeThroughObstacles` nothing hides a target.
template <class T>
std::vector<T*> LookForPhysicObjects(Vec3 origin, float maxDistance, std::uint32_t ObstacleAndTargetlayerMask,
                                     const std::vector<std::string>& targetTags, Physics3D& physicScene,
                                     bool canSeeThroughObstacles) {
    return detail::Components<T>(detail::LookForPhysicObjects(origin, maxDistance, ObstacleAndTargetlayerMask,
                                                              targetTags, physicScene, canSeeThroughObstacles,
                                                              detail::Carries<T>));
}

}  // namespace knot::Utility
