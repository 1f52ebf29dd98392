/*
 * Runs the type-independent half of the physics queries: the header's templates turn a component
 * type into the predicate `has`, call in here, and fetch the components from the objects returned.
 * The two vision queries follow one path: gather the colliders within reach, let Candidate settle
 * which object each stands for, filter by tag, test the line of sight, then sort by distance. The
 * 2D query keeps targets and obstacles on separate masks, while the 3D one takes a single mask for
 * both.
 */
#include "util/UtilityPhysics.h"

#include <algorithm>

#include "characters/SecondaryCollider.h"
#include "characters/SecondaryCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace knot::Utility::detail {
namespace {

// The vision queries look at no more colliders than this.
constexpr std::size_t kMaxColliders = 250;
constexpr std::size_t kMaxRayHits = 100;

// Borders count as inside: in a box from 0 to 2, a point at x = 2 is still contained.
bool Contains(const Bounds& b, Vec3 p) {
    Vec3 lo = b.min(), hi = b.max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// An empty tag list accepts any object, so callers that don't care about tags pass none.
bool TagMatches(const Transform& t, const std::vector<std::string>& tags) {
    return tags.empty() || std::find(tags.begin(), tags.end(), t.gameObject().tag) != tags.end();
}

// Compares transforms by address, so an object seen through several colliders can be recognised as
// already listed.
bool Holds(const std::vector<hitinfo>& hits, const Transform* t) {
    return std::any_of(hits.begin(), hits.end(), [t](const hitinfo& h) { return h.Transform_ == t; });
}

void SortByDistance(std::vector<hitinfo>& hits) {
    // The stable sort leaves hits at equal distance in the order they were found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const hitinfo& a, const hitinfo& b) { return a.Distance < b.Distance; });
}

// The collider that stands for a T, and the transform of the object carrying it.
template <class Col, class Secondary>
bool Candidate(Col& collider, const Has& has, Col*& outCollider, Transform*& outTransform) {
    GameObject& go = collider.gameObject();
    // The collider's own object comes first; the secondary component is consulted only when that
    // object fails `has`.
    if (has(go)) {
        outCollider = &collider;
        outTransform = &collider.transform();
        return true;
    }
    auto* secondary = go.GetComponent<Secondary>();
    if (!secondary || !secondary->MainObject || !has(*secondary->MainObject)) return false;
    // The two outputs may belong to different objects: the bounds come from the secondary's
    // collider, the identity from its main object. A secondary without a collider is rejected by
    // the return value.
    outCollider = secondary->Collider_.get();
    outTransform = &secondary->MainObject->transform();
    return outCollider != nullptr;
}

}  // namespace

std::vector<GameObject*> RayCastOnTouch2D(Vec2 pos, std::uint32_t layers, bool hitTriggers, const Has& has) {
    Physics2D& physics = Physics2D::Get();
    physics.queriesHitTriggers = hitTriggers;
    std::vector<GameObject*> out;
    // With a zero direction the ray never leaves `pos`, so the hits are whatever lies under that
    // point.
    for (const RaycastHit2D& hit : physics.RaycastAll(pos, {0, 0}, 100, layers)) {
        GameObject& go = hit.transform->gameObject();
        if (has(go)) out.push_back(&go);
    }
    return out;
}

std::vector<hitinfo> LookForPhysicObjects2D(Vec2 origin, float maxDistance, std::uint32_t TargetlayerMask,
                                            std::uint32_t ObsticleLayerMask,
                                            const std::vector<std::string>& targetTags,
                                            Physics2D& physicScene, const Has& has) {
    std::vector<hitinfo> hits;
    std::vector<Collider2D*> found = physicScene.OverlapCircleAll(origin, maxDistance, TargetlayerMask);
    // The cut comes before the filters, so colliders that fail `has` or the tag test use up places
    // too.
    if (found.size() > kMaxColliders) found.resize(kMaxColliders);
    for (Collider2D* col : found) {
        Collider2D* candidate = nullptr;
        Transform* target = nullptr;
        if (!Candidate<Collider2D, SecondaryCollider2D>(*col, has, candidate, target)) continue;
        if (!TagMatches(*target, targetTags)) continue;
        Bounds b = candidate->bounds();
        Vec2 centre = b.center.xy();
        float toCentre = Vec2::Distance(origin, centre);
        // An origin inside the target's box sees it without any ray being cast.
        if (Contains(b, Vec3(origin))) {
            hits.push_back({target, toCentre});
            continue;
        }
        Vec2 dir = (centre - origin).normalized();
        auto rays = physicScene.RaycastAll(origin, dir, maxDistance, TargetlayerMask);
        if (rays.size() > kMaxRayHits) rays.resize(kMaxRayHits);
        float targetDistance = 0;
        // The first hit on the target gives the distance to its surface; hits on other objects of
        // the target layers are passed over and do not hide it.
        for (const RaycastHit2D& r : rays)
            if (r.transform == target) {
                targetDistance = Vec2::Distance(origin, r.point);
                break;
            }
        RaycastHit2D obstacle = physicScene.Raycast(origin, dir, maxDistance, ObsticleLayerMask);
        // With the target's surface at 3, an obstacle at 5 leaves it visible and one at 2 hides
        // it; at exactly 3 the strict comparison hides it. The distance stored is still the one to
        // the centre.
        bool visible = !obstacle || targetDistance < Vec2::Distance(origin, obstacle.point);
        if (visible && !Holds(hits, target)) hits.push_back({target, toCentre});
    }
    SortByDistance(hits);
    return hits;
}

std::vector<hitinfo> LookForPhysicObjects(Vec3 origin, float maxDistance,
                                          std::uint32_t ObstacleAndTargetlayerMask,
                                          const std::vector<std::string>& targetTags, Physics3D& physicScene,
                                          bool canSeeThroughObstacles, const Has& has) {
    std::vector<hitinfo> hits;
    for (Collider* col :
         physicScene.OverlapSphere(origin, maxDistance, ObstacleAndTargetlayerMask, kMaxColliders)) {
        Collider* candidate = nullptr;
        Transform* target = nullptr;
        if (!Candidate<Collider, SecondaryCollider>(*col, has, candidate, target)) continue;
        if (!TagMatches(*target, targetTags)) continue;
        Bounds b = candidate->bounds();
        if (Contains(b, origin) || canSeeThroughObstacles) {
            hits.push_back({target, Vec3::Distance(origin, b.center)});
            continue;
        }
        RaycastHit ray =
            physicScene.Raycast(origin, b.center - origin, maxDistance, ObstacleAndTargetlayerMask);
        // Targets and obstacles share the mask, so the first thing the ray meets decides: an
        // object that fails `has` blocks the view, and one that passes is itself listed, at the
        // ray's distance.
        if (ray && has(ray.transform->gameObject()) && !Holds(hits, ray.transform))
            hits.push_back({ray.transform, ray.distance});
    }
    SortByDistance(hits);
    return hits;
}

}  // namespace knot::Utility::detail
