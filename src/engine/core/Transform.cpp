/*
 * Stores each pose relative to its parent and works out world values on demand by walking up the
 * parents, so moving a parent needs no update of its children. World setters go the other way and
 * convert their input into the parent's space before storing it. Changes of pose end in Touch,
 * which takes a new number from one shared counter; comparing stamps then shows whether something
 * moved without comparing poses.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace knot {
namespace {
// Shared by all transforms, so that the stamps of a child and its ancestors can be compared.
std::uint64_t g_stampCounter = 0;

float NormalizeDegrees(float deg) {
    // Poses are written back after every physics step: skip fmod for angles
    // within a turn of the range; each shortcut gives fmod's exact result.
    if (deg >= 0.0f && deg < 360.0f) return deg;
    if (deg > -360.0f && deg < 0.0f) return deg + 360.0f;
    if (deg >= 360.0f && deg < 720.0f) return deg - 360.0f;  // exact: within a factor of two
    // fmod keeps the sign of the angle: -400 gives -40, and the added turn makes it 320.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    return r;
}
}  // namespace

// The product applies `o` first and then this one, so the offset of `o` is turned and scaled by
// this matrix before its own offset is added.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.sz = sz * o.sz;
    r.tz = sz * o.tz + tz;
    return r;
}

Affine2 Affine2::Inverse() const {
    Affine2 r;
    float det = a * d - b * c;
    // A scale of 0 makes the determinant 0; the lower bound of 1e-20, with the sign kept, avoids a
    // division by zero.
    if (std::fabs(det) < 1e-20f) det = det < 0 ? -1e-20f : 1e-20f;
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset is undone in the inverted axes: with scale 2 and tx 10, r.a is 0.5 and r.tx is
    // -5, so 10 maps back to 0.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    // A flattened z axis cannot be inverted, so each z maps to 0.
    r.sz = std::fabs(sz) > 1e-20f ? 1.0f / sz : 0.0f;
    r.tz = -tz * r.sz;
    return r;
}

Transform::~Transform() = default;

void Transform::Touch() {
    stamp_ = ++g_stampCounter;
}

std::uint64_t Transform::lastChangeStamp() {
    return g_stampCounter;
}

// Moving a parent does not touch its children's stamps, so the newest in the chain counts: own 5
// and parent 9 give 9.
std::uint64_t Transform::changeStamp() const {
    std::uint64_t s = stamp_;
    for (Transform* p = parent_; p; p = p->parent_)
        s = std::max(s, p->stamp_);
    return s;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// Takes one name per round and goes down one level; among children of the same name the first
// wins. A name without a match makes `at` null, which ends the search.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this transform and gives null rather than the transform itself.
    return const_cast<Transform*>(at == this ? nullptr : at);
}

// A transform counts as its own ancestor, which also lets SetParent refuse to make it its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the size is that of the other siblings: with 4 children, index
    // 9 becomes 3, the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose has to be read while the old parents still apply.
    Vec3 worldPos = position();
    float worldRot = rotationZ();
    Vec3 worldScale = lossyScale();
    gameObject_->ChangeParent(parent);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotationZ(worldRot);
        Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-20f ? a / b : a; };
        // World scale 6 under a parent scale of 2 is stored as 3. Under a parent scale of 0 the
        // world scale is stored undivided.
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // Needed even when the local values are kept, since another parent gives them another world
    // pose.
    Touch();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalEulerAngles(Vec3 e) {
    localEuler_ = {NormalizeDegrees(e.x), NormalizeDegrees(e.y), NormalizeDegrees(e.z)};
    Touch();
}

void Transform::SetLocalRotationZ(float degrees) {
    localEuler_.z = NormalizeDegrees(degrees);
    Touch();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
}

Affine2 Transform::localMatrix() const {
    float r = localEuler_.z * kDeg2Rad;
    // Most parents (a rope, a level root) are not turned: sin(±0) is ±0 and cos is 1.
    float cs = 1, sn = r;
    if (r != 0) {
        cs = std::cos(r);
        sn = std::sin(r);
    }
    Affine2 m;
    // Scale acts before the turn, so each column is a turned axis times its own scale: 90 degrees
    // with scale (2, 3) gives x axis (0, 2) and y axis (-3, 0). The x and y angles play no part.
    m.a = cs * localScale_.x;
    m.b = sn * localScale_.x;
    m.c = -sn * localScale_.y;
    m.d = cs * localScale_.y;
    m.tx = localPosition_.x;
    m.ty = localPosition_.y;
    m.tz = localPosition_.z;
    m.sz = localScale_.z;
    return m;
}

Affine2 Transform::localToWorld() const {
    Affine2 m = localMatrix();
    // Each parent is multiplied on the left, because its pose acts after that of the child.
    for (Transform* p = parent_; p; p = p->parent_)
        m = p->localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    // The local position is already in the parent's space, so this transform's own rotation and
    // scale must stay out.
    return parent_->localToWorld().Apply(localPosition_);
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->localToWorld().Inverse().Apply(world) : world;
    Touch();
}

// Turns about the same axis simply add up: 300 under a parent at 90 gives 390, which becomes 30.
float Transform::rotationZ() const {
    float r = localEuler_.z;
    for (Transform* p = parent_; p; p = p->parent_)
        r += p->localEuler_.z;
    return NormalizeDegrees(r);
}

void Transform::SetRotationZ(float degrees) {
    float parentRot = parent_ ? parent_->rotationZ() : 0.0f;
    // A world angle of 10 under a parent at 30 is stored as -20, normalized to 340.
    localEuler_.z = NormalizeDegrees(degrees - parentRot);
    Touch();
}

Transform::Frame Transform::worldFrame() const {
    Affine2 m = localToWorld();
    return {m, m.Inverse(), rotationZ()};
}

void Transform::SetPose2D(Vec2 world, float degrees) {
    if (parent_) {
        SetPose2D(world, degrees, parent_->worldFrame());
        return;
    }
    localPosition_.x = world.x;
    localPosition_.y = world.y;
    localEuler_.z = NormalizeDegrees(degrees);
    Touch();
}

void Transform::SetPose2D(Vec2 world, float degrees, const Frame& parentFrame) {
    // The current world z is read before localPosition_ is overwritten; only x and y of the target
    // come from the caller.
    const float z = parentFrame.toWorld.Apply(localPosition_).z;
    localPosition_ = parentFrame.fromWorld.Apply({world.x, world.y, z});
    localEuler_.z = NormalizeDegrees(degrees - parentFrame.rotationZ);
    Touch();
}

Vec3 Transform::eulerAngles() const {
    return {localEuler_.x, localEuler_.y, rotationZ()};
}

// A product per axis that leaves the parents' rotation out.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

Vec3 Transform::right() const {
    float r = rotationZ() * kDeg2Rad;
    return {std::cos(r), std::sin(r), 0};
}

Vec3 Transform::up() const {
    float r = rotationZ() * kDeg2Rad;
    return {-std::sin(r), std::cos(r), 0};
}

// Uses rotation only, so a direction keeps its length whatever the scale or position.
Vec3 Transform::TransformDirection(Vec3 local) const {
    float r = rotationZ() * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * local.x - sn * local.y, sn * local.x + cs * local.y, local.z};
}

Vec3 Transform::InverseTransformDirection(Vec3 world) const {
    // Turning by the negative angle undoes TransformDirection.
    float r = -rotationZ() * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * world.x - sn * world.y, sn * world.x + cs * world.y, world.z};
}

}  // namespace knot
