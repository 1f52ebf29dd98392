/*
 * Builds Box2D fixtures for collider components and keeps them in step with their transforms.
 * Attach joins the nearest rigidbody above or makes a body of its own, then CreateFixtures has the
 * subclass's BuildShapes deliver shapes in the body's frame through a sink; Detach undoes this.
 * SyncFromTransform compares change stamps and moves, rebuilds or re-attaches as needed, while
 * property setters rebuild the fixtures or patch them in place. A non-null `body_` marks an
 * attached collider. Attach, Detach and Rebuild refuse to work while the world steps.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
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

bool Finite(const Affine2& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// An absolute tolerance per entry, so rounding noise in a recomputed matrix does not force a
// rebuild. Any NaN makes the result false.
bool Near(const Affine2& x, const Affine2& y) {
    constexpr float e = 1e-6f;
    return std::fabs(x.a - y.a) < e && std::fabs(x.b - y.b) < e && std::fabs(x.c - y.c) < e &&
           std::fabs(x.d - y.d) < e && std::fabs(x.tx - y.tx) < e && std::fabs(x.ty - y.ty) < e;
}

// Position and rotation of a transform, without its scale.
Affine2 RigidPose(const Transform& t) {
    float r = t.rotationZ() * kDeg2Rad;
    Vec3 p = t.position();
    Affine2 m;
    m.a = std::cos(r);
    m.b = std::sin(r);
    m.c = -m.b;
    m.d = m.a;
    m.tx = p.x;
    m.ty = p.y;
    return m;
}

b2Vec2 Map(const Affine2& m, Vec2 p) {
    Vec3 q = m.Apply(Vec3(p));
    return {q.x, q.y};
}

// Positive when o, a, b turn counter-clockwise, zero when they lie on a line: (0,0), (1,0), (0,1)
// gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum: positive for counter-clockwise outlines, negative for clockwise ones.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i)
        a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return a * 0.5f;
}

// Box2D asserts on slivers: such pieces are left out.
void AddConvex(Collider2D::ShapeSink& sink, const std::vector<Vec2>& p) {
    std::vector<b2Vec2> v;
    for (Vec2 q : p) {
        b2Vec2 b(q.x, q.y);
        // Compared with all points kept so far, not just the last, since near-duplicates need not
        // be neighbours.
        if (std::none_of(v.begin(), v.end(),
                         [&](b2Vec2 o) { return b2DistanceSquared(o, b) <= b2_linearSlop * b2_linearSlop; }))
            v.push_back(b);
    }
    std::vector<Vec2> kept;
    for (b2Vec2 b : v)
        kept.push_back({b.x, b.y});
    if (v.size() < 3 || std::fabs(SignedArea(kept)) < 1e-5f) return;
    b2PolygonShape shape;
    // The count must not exceed b2_maxPolygonVertices; AddPolygon passes either an outline checked
    // against it or a triangle.
    shape.Set(v.data(), static_cast<int32>(v.size()));
    sink.Add(shape);
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so an ear that touches
// another vertex is turned down.
bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

// Convex polygons up to Box2D's vertex limit go in whole; the rest is cut into
// triangles by ear clipping.
void Collider2D::AddPolygon(ShapeSink& sink, const std::vector<Vec2>& points) {
    std::vector<Vec2> p = points;
    if (p.size() < 3) return;
    // The convexity test and the ear clipping both read a positive cross product as an outward
    // corner, so the outline must run counter-clockwise. A mirroring transform reverses it.
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    const std::size_t n = p.size();
    bool convex = true;
    for (std::size_t i = 0; i < n && convex; ++i)
        convex = Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) >= 0;
    if (convex && n <= static_cast<std::size_t>(b2_maxPolygonVertices)) {
        AddConvex(sink, p);
        return;
    }
    std::vector<Vec2> ring = p;
    // Each successful pass cuts one corner, and the last three points form the final triangle:
    // five points take two passes and give three triangles.
    for (int guard = 0; ring.size() > 3 && guard < 10000; ++guard) {
        const std::size_t m = ring.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m; ++i) {
            Vec2 a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
            // A reflex or flat corner cannot be an ear.
            if (Cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (std::size_t k = 0; k < m && empty; ++k) {
                // The ear's own corners lie on its edges and would count as inside.
                if (k == i || k == (i + 1) % m || k == (i + m - 1) % m) continue;
                empty = !PointInTriangle(ring[k], a, b, c);
            }
            if (!empty) continue;
            AddConvex(sink, {a, b, c});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The scan starts over because the erase made `m` and the neighbour indices stale.
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what was cut
    }
    if (ring.size() == 3) AddConvex(sink, ring);
}

Collider2D::~Collider2D() {
    // Normally released in OnDisable; this covers a component that was never switched off.
    if (body_) {
        for (b2Fixture* f : fixtures_)
            body_->DestroyFixture(f);
        fixtures_.clear();
        if (ownBody_) physics_->world().DestroyBody(ownBody_);
        if (rigidbody_) std::erase(rigidbody_->attached_, this);
        physics_->RemoveCollider(this);
    }
    // Here rather than in OnDestroy: a collider that never woke can be in ignored pairs too.
    if (!ignoring_.empty())
        if (Physics2D* p = Physics2D::TryGet()) p->OnColliderDestroyed(this);
}

void Collider2D::OnEnable() {
    Attach();
}

void Collider2D::OnDisable() {
    Detach();
}

void Collider2D::OnDestroy() {
    // Does nothing when OnDisable has already detached, as `body_` is then null.
    Detach();
}

// The search starts at the collider's own object, so a rigidbody there wins over one on a parent.
// One that has no Box2D body yet is passed over and the climb goes on.
Rigidbody2D* Collider2D::FindBody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody2D* rb = t->gameObject().GetComponent<Rigidbody2D>(); rb && rb->body_) return rb;
    return nullptr;
}

// Box2D bodies carry no scale, so the body's pose is taken without it and the scale stays in the
// result, to be baked into the shapes. A collider scaled by 2 on its own body gets a plain scaling
// by 2, so a radius of 0.5 becomes 1.
Affine2 Collider2D::ComputeToBody() const {
    Affine2 world = transform().localToWorld();
    const Transform& bodyTransform = rigidbody_ ? rigidbody_->transform() : transform();
    return RigidPose(bodyTransform).Inverse() * world;
}

void Collider2D::Attach() {
    if (body_) return;
    physics_ = &Physics2D::Get();
    if (physics_->locked()) {
        Log::Error(typeName(), " on '", name(), "': cannot add shapes while the world steps");
        return;
    }
    if (Rigidbody2D* rb = FindBody()) {
        rigidbody_ = rb;
        body_ = rb->body_;
        rb->attached_.push_back(this);
    } else {
        // A default b2BodyDef describes a static body, which suits a collider with no rigidbody
        // above it.
        b2BodyDef def;
        Vec2 p = transform().position().xy();
        float angle = transform().rotationZ() * kDeg2Rad;
        // Box2D asserts on a body definition that is not finite.
        if (Finite(p) && std::isfinite(angle)) {
            def.position.Set(p.x, p.y);
            def.angle = angle;
        } else {
            Log::Error(typeName(), " on '", name(), "': transform pose ", p,
                       " is not finite; placed at the origin");
        }
        ownBody_ = physics_->CreateBody(def);
        body_ = ownBody_;
    }
    // Needs `rigidbody_` and `body_` in place: the first picks the frame of the shapes, the second
    // receives the fixtures.
    CreateFixtures();
    // Records the pose the shapes were built from, so SyncFromTransform stays idle until the
    // transform changes again.
    stamp_ = transform().changeStamp();
    layer_ = gameObject().layer;
    physics_->AddCollider(this);
    if (rigidbody_) rigidbody_->ApplyMass();
}

void Collider2D::Detach() {
    if (!body_) return;
    // A refusal leaves the collider fully attached, with its fixtures and body untouched.
    if (physics_->locked()) {
        Log::Error(typeName(), " on '", name(), "': cannot remove shapes while the world steps");
        return;
    }
    // Must run while `body_` is still set, since the fixtures are destroyed through it.
    DestroyFixtures();
    if (ownBody_) {
        physics_->world().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    }
    body_ = nullptr;
    physics_->RemoveCollider(this);
    if (Rigidbody2D* rb = rigidbody_) {
        rigidbody_ = nullptr;
        std::erase(rb->attached_, this);
        // Comes last, when this collider's fixtures and its entry in `attached_` are gone, so the
        // mass is worked out from what remains.
        rb->ApplyMass();
    }
}

// Drops the pointers without calling Box2D, as fits a body that is being destroyed: Box2D frees
// the fixtures along with it, and destroying them here would touch freed memory. The rigidbody's
// `attached_` list is left as it is.
void Collider2D::ForgetBody() {
    fixtures_.clear();
    body_ = nullptr;
    rigidbody_ = nullptr;
    physics_->RemoveCollider(this);
}

void Collider2D::CreateFixtures() {
    // Stored even when not finite: Near then fails against any later matrix, so SyncFromTransform
    // rebuilds once the transform is finite again.
    toBody_ = ComputeToBody();
    if (!Finite(toBody_)) {
        Log::Error(typeName(), " on '", name(), "': transform is not finite; no shapes");
        return;
    }
    struct Sink final : ShapeSink {
        Collider2D* self;
        void Add(const b2Shape& shape) override {
            b2FixtureDef def;
            def.shape = &shape;
            // The body's exact mass is set afterwards; density only shapes it.
            // A trigger is no matter: it must not pull the centre of mass
            // (a knob's touch circle on a hand would tip the hand).
            def.density = self->isTrigger_ ? 0.0f : 1.0f;
            def.friction = self->friction_;
            def.restitution = self->bounciness_;
            def.isSensor = self->isTrigger_;
            // Leads from a Box2D fixture back to its collider.
            def.userData.pointer = reinterpret_cast<std::uintptr_t>(self);
            // CreateFixture clones the shape, so BuildShapes can hand over shapes that live on its
            // stack.
            self->fixtures_.push_back(self->body_->CreateFixture(&def));
        }
    } sink;
    sink.self = this;
    BuildShapes(sink, toBody_);
}

void Collider2D::DestroyFixtures() {
    for (b2Fixture* f : fixtures_)
        body_->DestroyFixture(f);
    fixtures_.clear();
}

void Collider2D::Rebuild() {
    // While detached there is nothing to replace. The setters have stored their values by now, and
    // the next Attach builds from them.
    if (!body_) return;
    if (physics_->locked()) {
        Log::Error(typeName(), " on '", name(), "': cannot rebuild shapes while the world steps");
        return;
    }
    DestroyFixtures();
    CreateFixtures();
    if (rigidbody_) rigidbody_->ApplyMass();
}

void Collider2D::RefreshProxies() {
    if (!body_) return;
    // The broad phase files each shape under a box that holds it; only a shape
    // that left its box needs refiling, which re-poses the whole body.
    const b2Transform& xf = body_->GetTransform();
    for (b2Fixture* f : fixtures_) {
        const b2Shape* s = f->GetShape();
        for (int i = 0; i < s->GetChildCount(); ++i) {
            b2AABB box;
            s->ComputeAABB(&box, xf, i);
            if (!f->GetAABB(i).Contains(box)) {
                // Setting the pose the body already has makes Box2D refit the boxes of all its
                // fixtures, so one call is enough.
                body_->SetTransform(body_->GetPosition(), body_->GetAngle());
                return;
            }
        }
    }
}

void Collider2D::SyncFromTransform() {
    std::uint64_t s = transform().changeStamp();
    if (s == stamp_) return;
    // Taken before the checks below, so a bad pose is logged once per change rather than on each
    // call.
    stamp_ = s;
    if (FindBody() != rigidbody_) {  // moved under another body, or out from under its own
        Detach();
        Attach();
        return;
    }
    if (ownBody_) {
        Vec2 p = transform().position().xy();
        float angle = transform().rotationZ() * kDeg2Rad;
        if (!Finite(p) || !std::isfinite(angle)) {
            Log::Error(typeName(), " on '", name(), "': transform pose ", p,
                       " is not finite; the collider stays");
            return;
        }
        // The body follows the object's position and rotation, so for a collider with its own body
        // a plain move leaves the matrix below as it was, and no shapes are rebuilt.
        ownBody_->SetTransform({p.x, p.y}, angle);
    }
    // Under a rigidbody this changes when the collider moves relative to the body or is rescaled,
    // not when both move together.
    Affine2 m = ComputeToBody();
    if (!Finite(m)) {
        Log::Error(typeName(), " on '", name(), "': transform is not finite; the shapes stay as they were");
        return;
    }
    if (!Near(m, toBody_)) Rebuild();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!Finite(offset)) {
        Log::Error(typeName(), " on '", name(), "': offset ", offset, " refused");
        return;
    }
    offset_ = offset;
    Rebuild();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // New shapes rather than Box2D's sensor flag: touching pairs then end as
    // one kind and begin again as the other, so hooks never mix the two.
    Rebuild();
}

void Collider2D::SetFriction(float friction) {
    if (!std::isfinite(friction) || friction < 0) {
        Log::Error(typeName(), " on '", name(), "': friction ", friction, " refused");
        return;
    }
    friction_ = friction;
    // Patched in place, which keeps contacts alive. Box2D mixes friction when a contact is
    // created, so pairs already touching keep the earlier value.
    for (b2Fixture* f : fixtures_)
        f->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness) || bounciness < 0) {
        Log::Error(typeName(), " on '", name(), "': bounciness ", bounciness, " refused");
        return;
    }
    bounciness_ = bounciness;
    // As with friction, contacts that already exist keep the restitution they were created with.
    for (b2Fixture* f : fixtures_)
        f->SetRestitution(bounciness);
}

Bounds Collider2D::bounds() const {
    Vec3 at = transform().position();
    // Without shapes the result is an empty box at the object's position.
    if (!body_ || fixtures_.empty()) return {at, {}};
    // Applies pending transform changes first, or the box would describe an earlier pose.
    physics_->SyncTransforms();
    b2AABB box;
    box.lowerBound.SetZero();
    box.upperBound.SetZero();
    bool first = true;
    for (b2Fixture* f : fixtures_) {
        const b2Shape* s = f->GetShape();
        for (int i = 0; i < s->GetChildCount(); ++i) {
            b2AABB b;
            s->ComputeAABB(&b, body_->GetTransform(), i);
            if (s->GetType() != b2Shape::e_circle) {  // Box2D's skin is no part of the shape's size
                b.lowerBound += b2Vec2(s->m_radius, s->m_radius);
                b.upperBound -= b2Vec2(s->m_radius, s->m_radius);
            }
            // The first box replaces the zeroed one; combining with that would stretch the result
            // to the world's origin.
            if (first)
                box = b;
            else
                box.Combine(b);
            first = false;
        }
    }
    b2Vec2 c = box.GetCenter(), e = box.GetExtents();
    return {{c.x, c.y, at.z}, {e.x, e.y, 0}};
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    if (!body_) return false;
    physics_->SyncTransforms();
    // Box2D's edges and chains have no inside, so an EdgeCollider2D contains no point.
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint({point.x, point.y})) return true;
    return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    // `physics_` is null until the first Attach, and such a collider touches nothing.
    return physics_ && physics_->IsTouching(*this, other);
}

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0) {
        Log::Error("CircleCollider2D on '", name(), "': radius ", radius, " refused");
        return;
    }
    radius_ = radius;
    Rebuild();
}

void CircleCollider2D::BuildShapes(ShapeSink& sink, const Affine2& m) const {
    // A Box2D circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 scaled by
    // 2 and 3 becomes 1.5.
    float scale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    float r = radius_ * scale;
    // A zero radius or a zero scale leaves the collider without a shape.
    if (r <= 0) return;
    b2CircleShape shape;
    shape.m_p = Map(m, offset());
    shape.m_radius = r;
    sink.Add(shape);
}

void BoxCollider2D::SetSize(Vec2 size) {
    if (!Finite(size) || size.x < 0 || size.y < 0) {
        Log::Error("BoxCollider2D on '", name(), "': size ", size, " refused");
        return;
    }
    size_ = size;
    Rebuild();
}

void BoxCollider2D::BuildShapes(ShapeSink& sink, const Affine2& m) const {
    Vec2 h = size_ * 0.5f, o = offset();
    std::vector<Vec2> corners;
    for (Vec2 c : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) {
        b2Vec2 p = Map(m, o + c);
        corners.push_back({p.x, p.y});
    }
    // AddPolygon restores the winding after a mirroring scale. A box with a zero side collapses to
    // two points or fewer there and yields no shape.
    AddPolygon(sink, corners);
}

void CapsuleCollider2D::SetSize(Vec2 size) {
    if (!Finite(size) || size.x < 0 || size.y < 0) {
        Log::Error("CapsuleCollider2D on '", name(), "': size ", size, " refused");
        return;
    }
    size_ = size;
    Rebuild();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    direction_ = direction;
    Rebuild();
}

void CapsuleCollider2D::BuildShapes(ShapeSink& sink, const Affine2& m) const {
    Vec2 ux{m.a, m.b}, uy{m.c, m.d};
    // Each side is scaled by the length of its own mapped axis, so an uneven scale changes the
    // proportions while the ends stay round.
    float w = size_.x * ux.magnitude(), h = size_.y * uy.magnitude();
    Vec2 axis = direction_ == CapsuleDirection2D::Vertical ? uy.normalized() : ux.normalized();
    float along = direction_ == CapsuleDirection2D::Vertical ? h : w;
    float across = direction_ == CapsuleDirection2D::Vertical ? w : h;
    float r = across * 0.5f;
    if (r <= 0) return;
    b2Vec2 c = Map(m, offset());
    Vec2 center{c.x, c.y};
    float half = std::max(0.0f, along * 0.5f - r);
    b2CircleShape end;
    end.m_radius = r;
    end.m_p = {center.x + axis.x * half, center.y + axis.y * half};
    sink.Add(end);
    if (half <= 0) return;  // no longer than wide: a circle
    end.m_p = {center.x - axis.x * half, center.y - axis.y * half};
    sink.Add(end);
    Vec2 perp{-axis.y, axis.x};
    Vec2 a = axis * half, p = perp * r;
    AddPolygon(sink, {center - a - p, center + a - p, center + a + p, center - a + p});
}

namespace {

// Consecutive points closer than Box2D's slop make a chain assert: drop them.
std::vector<b2Vec2> EdgeVertices(const std::vector<Vec2>& points, Vec2 offset, const Affine2& m) {
    std::vector<b2Vec2> v;
    for (Vec2 p : points) {
        b2Vec2 q = Map(m, p + offset);
        // Measured from the last point kept, not the last one read, so a run of tiny steps adds up
        // until it clears the slop.
        if (!v.empty() && b2DistanceSquared(v.back(), q) <= b2_linearSlop * b2_linearSlop) continue;
        v.push_back(q);
    }
    return v;
}

}  // namespace

bool EdgeCollider2D::SetPoints(const std::vector<Vec2>& points) {
    if (points.size() < 2 || !std::all_of(points.begin(), points.end(), [](Vec2 p) { return Finite(p); })) {
        Log::Error("EdgeCollider2D on '", name(), "': needs two or more finite points, got ", points.size());
        return false;
    }
    points_ = points;
    // The points wait here for Attach, which builds from them.
    if (!body()) return true;
    // In place when the shape keeps its vertex count: contacts carry on.
    if (points_.size() == 2 && fixtures().size() == 1) {
        // A rope piece refreshes one segment most frames: no scratch vectors.
        b2Shape* s = fixtures().front()->GetShape();
        b2Vec2 a = Map(toBody(), points_[0] + offset()), b = Map(toBody(), points_[1] + offset());
        // The fixture can still be a chain from an earlier, longer outline, and points too close
        // together make no edge. Both cases fall through to the general path.
        if (s->GetType() == b2Shape::e_edge && b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop) {
            static_cast<b2EdgeShape*>(s)->SetTwoSided(a, b);
            // The shape was changed behind the broad phase, which would otherwise go on using the
            // old box.
            RefreshProxies();
            return true;
        }
    }
    std::vector<b2Vec2> v = EdgeVertices(points_, offset(), toBody());
    if (fixtures().size() == 1 && v.size() >= 2) {
        b2Shape* s = fixtures().front()->GetShape();
        if (v.size() == 2 && s->GetType() == b2Shape::e_edge) {
            static_cast<b2EdgeShape*>(s)->SetTwoSided(v[0], v[1]);
            RefreshProxies();
            return true;
        }
        auto* chain = s->GetType() == b2Shape::e_chain ? static_cast<b2ChainShape*>(s) : nullptr;
        // The chain's vertex array was allocated for its count, so only an equal number of points
        // may be copied over it.
        if (chain && chain->m_count == static_cast<int32>(v.size())) {
            std::copy(v.begin(), v.end(), chain->m_vertices);
            // The ghost vertices before and after the chain continue its end segments in a
            // straight line: starting (0,0), (1,0), the previous one is (-1,0). They must move
            // with the points, or collisions at the ends would use the old outline.
            chain->m_prevVertex = 2.0f * v.front() - v[1];
            chain->m_nextVertex = 2.0f * v.back() - v[v.size() - 2];
            RefreshProxies();
            return true;
        }
    }
    // Reached when the number of usable vertices or the kind of shape changed; new fixtures end
    // the current contacts.
    Rebuild();
    return true;
}

void EdgeCollider2D::BuildShapes(ShapeSink& sink, const Affine2& m) const {
    std::vector<b2Vec2> v = EdgeVertices(points_, offset(), m);
    // Points that all fall within the slop leave nothing to collide with.
    if (v.size() < 2) return;
    if (v.size() == 2) {
        b2EdgeShape edge;
        edge.SetTwoSided(v[0], v[1]);
        sink.Add(edge);
        return;
    }
    b2ChainShape chain;
    // The same ghost vertices as in SetPoints, so a chain patched in place behaves like one built
    // afresh.
    chain.CreateChain(v.data(), static_cast<int32>(v.size()), 2.0f * v.front() - v[1],
                      2.0f * v.back() - v[v.size() - 2]);
    sink.Add(chain);
}

bool PolygonCollider2D::SetPoints(const std::vector<Vec2>& points) {
    if (points.size() < 3 || !std::all_of(points.begin(), points.end(), [](Vec2 p) { return Finite(p); })) {
        Log::Error("PolygonCollider2D on '", name(), "': needs three or more finite points, got ",
                   points.size());
        return false;
    }
    points_ = points;
    // A full rebuild, since a new outline can be cut into a different number of pieces.
    Rebuild();
    return true;
}

void PolygonCollider2D::BuildShapes(ShapeSink& sink, const Affine2& m) const {
    std::vector<Vec2> mapped;
    // Mapped before cutting, so the slop and area limits in AddConvex apply at the body's scale.
    for (Vec2 p : points_) {
        b2Vec2 q = Map(m, p + offset());
        mapped.push_back({q.x, q.y});
    }
    AddPolygon(sink, mapped);
}

}  // namespace knot
