/*
 * Answers sphere overlap and ray queries against sphere and box colliders by testing each
 * registered collider in turn. Colliders register on enable and drop out on disable. They work out
 * their world shape from the transform at every call, so a moved object needs no sync before a
 * query. The system filters by trigger flag and layer, then leaves the geometry to the collider.
 * Boxes turn about the z axis only.
 */
#include "engine/physics/Physics3D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace knot {
namespace {

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

void Collider::OnEnable() {
    physics_ = &Physics3D::Get();
    physics_->Add(this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Remove(this);
}

Vec3 SphereCollider::worldCenter() const {
    return transform().TransformPoint(center);
}

// The largest axis scale wins, so a sphere stays a sphere: radius 0.5 under scale (1, -3, 2) gives
// 1.5.
float SphereCollider::worldRadius() const {
    Vec3 s = transform().lossyScale();
    return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::bounds() const {
    float r = worldRadius();
    return {worldCenter(), {r, r, r}};
}

bool SphereCollider::OverlapsSphere(Vec3 c, float r) const {
    float sum = worldRadius() + r;
    Vec3 d = worldCenter() - c;
    return Dot(d, d) <= sum * sum;
}

// Solves |m + t*dir|² = r² for the nearer root, which holds only for a unit dir. From (-5,0,0)
// along +x at a unit sphere on the origin: cc = 24, b = -5, disc = 1, t = 4.
bool SphereCollider::Raycast(Vec3 o, Vec3 dir, float maxDistance, float& distance, Vec3& normal) const {
    Vec3 c = worldCenter();
    float r = worldRadius();
    Vec3 m = o - c;
    float cc = Dot(m, m) - r * r;
    if (cc <= 0) return false;  // starts inside
    float b = Dot(m, dir);
    if (b > 0) return false;  // pointing away
    float disc = b * b - cc;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    distance = t;
    Vec3 p = o + dir * t;
    normal = (p - c) / r;
    return true;
}

void BoxCollider::WorldBox(Vec3& c, Vec3& half, float& cs, float& sn) const {
    const Transform& t = transform();
    c = t.TransformPoint(center);
    Vec3 s = t.lossyScale();
    // fabs keeps the half extents non-negative under mirrored scale; std::clamp in OverlapsSphere
    // needs its low bound not above its high one.
    half = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
    float r = t.rotationZ() * kDeg2Rad;
    cs = std::cos(r);
    sn = std::sin(r);
}

Bounds BoxCollider::bounds() const {
    Vec3 c, h;
    float cs, sn;
    WorldBox(c, h, cs, sn);
    // Extents of the axis-aligned box around the turned one: half sizes (2, 1) turned by 90
    // degrees give (1, 2).
    return {c, {std::fabs(cs) * h.x + std::fabs(sn) * h.y, std::fabs(sn) * h.x + std::fabs(cs) * h.y, h.z}};
}

bool BoxCollider::OverlapsSphere(Vec3 p, float r) const {
    Vec3 c, h;
    float cs, sn;
    WorldBox(c, h, cs, sn);
    Vec3 d = p - c;
    // Into the box's frame, clamp to the box, measure the gap.
    Vec3 local{cs * d.x + sn * d.y, -sn * d.x + cs * d.y, d.z};
    Vec3 q{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
    Vec3 gap = local - q;
    return Dot(gap, gap) <= r * r;
}

// Slab test in the box's frame: tmin is the latest entry and tmax the earliest exit over the axes.
// A start inside or on the surface is a miss.
bool BoxCollider::Raycast(Vec3 o, Vec3 dir, float maxDistance, float& distance, Vec3& normal) const {
    Vec3 c, h;
    float cs, sn;
    WorldBox(c, h, cs, sn);
    Vec3 d = o - c;
    float lo[3] = {cs * d.x + sn * d.y, -sn * d.x + cs * d.y, d.z};
    float ld[3] = {cs * dir.x + sn * dir.y, -sn * dir.x + cs * dir.y, dir.z};
    float hh[3] = {h.x, h.y, h.z};
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab: the ray misses unless it starts between the faces, and dividing
        // would blow up.
        if (std::fabs(ld[i]) < 1e-12f) {
            if (lo[i] < -hh[i] || lo[i] > hh[i]) return false;
            continue;
        }
        float t1 = (-hh[i] - lo[i]) / ld[i], t2 = (hh[i] - lo[i]) / ld[i];
        // The entry face is the negative one unless the swap shows that the ray comes from the
        // positive side.
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin <= 0 || tmin > maxDistance) return false;  // inside, behind, or too far
    distance = tmin;
    Vec3 ln{axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
    // Turns the face normal back into world space.
    normal = {cs * ln.x - sn * ln.y, sn * ln.x + cs * ln.y, ln.z};
    return true;
}

Physics3D::Physics3D() : engine_(Engine::TryCurrent()) {
    instance_ = this;
}

Physics3D::~Physics3D() {
    // A newer instance may have taken the slot, which must then stay.
    if (instance_ == this) instance_ = nullptr;
}

Physics3D& Physics3D::Get() {
    Engine& engine = Engine::Current();
    // The cached pointer counts only for the engine now running.
    if (instance_ && instance_->engine_ == &engine) return *instance_;
    if (auto* p = engine.GetSystem<Physics3D>()) return *p;
    return engine.AddSystem(std::make_unique<Physics3D>());
}

void Physics3D::Remove(Collider* c) {
    std::erase(colliders_, c);
}

bool Physics3D::Accepts(const Collider& c, std::uint32_t layerMask) const {
    if (c.isTrigger && !queriesHitTriggers) return false;
    int layer = c.gameObject().layer;
    // The range check comes first because shifting by a negative count or by 32 and more is
    // undefined.
    return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0;
}

// Results come in registration order, not by distance, so maxColliders cuts off later colliders,
// not farther ones.
std::vector<Collider*> Physics3D::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                                std::size_t maxColliders) {
    std::vector<Collider*> out;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Error("Physics3D: sphere at ", center, " of radius ", radius, " is not a valid query");
        return out;
    }
    for (Collider* c : colliders_) {
        if (out.size() >= maxColliders) break;
        if (Accepts(*c, layerMask) && c->OverlapsSphere(center, radius)) out.push_back(c);
    }
    return out;
}

RaycastHit Physics3D::Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask) {
    RaycastHit best;
    float len = direction.magnitude();
    // Infinity is a valid maxDistance, but NaN would defeat the colliders' range checks, as
    // comparisons with it are false.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Log::Error("Physics3D: ray from ", origin, " along ", direction, " is not finite");
        return best;
    }
    if (len < 1e-12f) return best;
    Vec3 dir = direction / len;
    float nearest = maxDistance;
    for (Collider* c : colliders_) {
        if (!Accepts(*c, layerMask)) continue;
        float d;
        Vec3 n;
        // Passing nearest as the limit lets colliders reject farther hits early. The !best test
        // admits a first hit at exactly maxDistance; after that, a tie keeps the earlier collider.
        if (c->Raycast(origin, dir, nearest, d, n) && (!best || d < nearest)) {
            nearest = d;
            best = {c, &c->transform(), origin + dir * d, n, d};
        }
    }
    return best;
}

}  // namespace knot
