/*
 * Couples a component's settings and its transform to a Box2D body. The fields hold settings while
 * no body exists; CreateBody copies them in, and the setters then update field and body together.
 * Pose runs both ways: SyncFromTransform pushes a changed transform into the body, and
 * WritePoseToTransform brings the body's pose back. stamp_ records which transform state the body
 * has already taken, so every path that sets both must refresh it. Angles are degrees outside and
 * radians inside Box2D, and bodies are neither created nor destroyed through the enable hooks
 * while the world is locked.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

namespace knot {
namespace {

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// True while the object or an ancestor waits for its deferred destruction.
bool Dying(const GameObject& go) {
    // Starts at the object itself and climbs to the root, so a marked grandparent counts too.
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject().pendingDestroy()) return true;
    return false;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // Normally gone in OnDisable; this covers a component deleted without its hooks.
    if (!body_) return;
    // The colliders let go first, because DestroyBody frees the fixtures together with the body.
    // Nothing is attached elsewhere here, unlike in Rigidbody2D::DestroyBody.
    for (Collider2D* c : attached_)
        c->ForgetBody();
    physics_->world().DestroyBody(body_);
    physics_->RemoveBody(this);
}

bool Rigidbody2D::Refuse(const char* what, float value) const {
    Log::Error("Rigidbody2D on '", name(), "': ", what, " ", value, " refused");
    return true;
}

bool Rigidbody2D::Refuse(const char* what, Vec2 value) const {
    Log::Error("Rigidbody2D on '", name(), "': ", what, " ", value, " refused");
    return true;
}

void Rigidbody2D::OnEnable() {
    CreateBody();
}

void Rigidbody2D::OnDisable() {
    DestroyBody();
}

// A root object has depth 0, its child 1. The result is cached in depth_ and taken again when
// SyncFromTransform sees another parent.
int Rigidbody2D::HierarchyDepth() const {
    int d = 0;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        ++d;
    return d;
}

void Rigidbody2D::CreateBody() {
    if (body_) return;
    physics_ = &Physics2D::Get();
    // Box2D does not allow bodies to be created during a step, for example from a contact
    // callback. body_ stays null then, and setters go on storing their values.
    if (physics_->locked()) {
        Log::Error("Rigidbody2D on '", name(), "': cannot create a body while the world steps");
        return;
    }
    Transform& t = transform();
    Vec3 p = t.position();
    float angle = t.rotationZ() * kDeg2Rad;
    b2BodyDef def;
    def.type = ToB2(bodyType_);
    // A NaN or infinite pose would trip Box2D's assertions, so the definition keeps its default
    // origin and zero angle instead.
    if (Finite(p.xy()) && std::isfinite(angle)) {
        def.position.Set(p.x, p.y);
        def.angle = angle;
    } else {
        Log::Error("Rigidbody2D on '", name(), "': transform pose ", p,
                   " is not finite; body placed at the origin");
    }
    def.linearVelocity.Set(velocity_.x, velocity_.y);
    def.angularVelocity = angularVelocity_ * kDeg2Rad;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.gravityScale = gravityScale_;
    // By default Box2D sweeps ordinary dynamic bodies against static ones anyway; the bullet flag
    // extends this to moving bodies.
    def.bullet = detection_ == CollisionDetectionMode2D::Continuous;
    def.fixedRotation = freezeRotation_;
    def.enabled = simulated_;
    // Leads from a Box2D body back to its component, so the component must stay at this address
    // while the body lives.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    body_ = physics_->CreateBody(def);
    // The body was just built from this transform state, so the next SyncFromTransform has nothing
    // to do until the transform changes again.
    stamp_ = t.changeStamp();
    parent_ = t.parent();
    depth_ = HierarchyDepth();
    physics_->AddBody(this);

    // Colliders below that belong to this body now (they were static, or on a body higher up).
    for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>()) {
        // Leaves alone colliders that are unattached, already here, or answer to a different body,
        // such as one further down the hierarchy.
        if (!c->isAttached() || c->rigidbody_ == this || c->FindBody() != this) continue;
        c->Detach();
        c->Attach();
    }
    // Has to follow the loop above, since the centre of mass and the inertia come from the
    // attached shapes.
    ApplyMass();
    physics_->OnBodyCreated(this);
}

void Rigidbody2D::DestroyBody() {
    if (!body_) return;
    if (physics_->locked()) {
        Log::Error("Rigidbody2D on '", name(), "': cannot destroy a body while the world steps");
        return;
    }
    // Saved so that a body created again later resumes with the speed it had, not with the last
    // value passed to a setter.
    b2Vec2 v = body_->GetLinearVelocity();
    velocity_ = {v.x, v.y};
    angularVelocity_ = body_->GetAngularVelocity() * kRad2Deg;
    // A copy, because attached_ is emptied below while the list is still needed for attaching the
    // colliders again.
    std::vector<Collider2D*> colliders = attached_;
    for (Collider2D* c : colliders)
        c->ForgetBody();
    attached_.clear();
    // Box2D takes the fixtures and joints with the body; joints hear of it through the destruction listener.
    physics_->world().DestroyBody(body_);
    // Cleared before any collider attaches again, so none can reach the freed body through this
    // component.
    body_ = nullptr;
    physics_->RemoveBody(this);
    // Colliders that stay in play move to the next body up, or become static.
    for (Collider2D* c : colliders)
        if (c->isActiveAndEnabled() && c->gameObject().activeInHierarchy() && !Dying(c->gameObject()))
            c->Attach();
}

void Rigidbody2D::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // Recomputes mass, centre and inertia from the fixtures. Without it, the values read next
    // would be those of the previous override.
    body_->ResetMassData();
    b2MassData natural;
    body_->GetMassData(&natural);
    b2MassData md;
    md.mass = mass_;
    md.center = natural.center;
    const float c2 = b2Dot(natural.center, natural.center);
    // Box2D reports inertia about the body's origin, so the offset term comes off before scaling
    // and goes back on after. With natural mass 2, centre (3, 0) and I = 20, c2 is 9 and the
    // central part 20 - 18 = 2. For mass_ = 4 that scales to 4, and md.I becomes 4 + 4 * 9 = 40.
    const float centralInertia = natural.I - natural.mass * c2;
    const float scaled = natural.mass > 0 ? centralInertia * (mass_ / natural.mass) : 0.0f;
    // Box2D asserts when taking the offset term back out leaves no inertia (a
    // tiny shape far from the origin): such a body does not turn.
    md.I = scaled > 1e-6f * mass_ * c2 && scaled > 0 ? scaled + mass_ * c2 : 0.0f;
    body_->SetMassData(&md);
    physics_->OnMassChanged(this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (!body_) return;
    body_->SetType(ToB2(type));
    // SetType makes Box2D derive the mass from the shapes again, so mass_ must be put back.
    ApplyMass();
}

void Rigidbody2D::SetMass(float mass) {
    // Zero is refused too: Box2D would quietly turn it into a mass of 1. The previous mass stays
    // in force.
    if (!std::isfinite(mass) || mass <= 0) {
        Refuse("mass", mass);
        return;
    }
    mass_ = mass;
    ApplyMass();
}

float Rigidbody2D::inertia() const {
    // Box2D's value is about the body's origin; this moves it to the centre of mass. In the
    // ApplyMass example, 40 - 4 * 9 gives 4.
    return body_ ? body_->GetInertia() - body_->GetMass() * body_->GetLocalCenter().LengthSquared() : 0.0f;
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
    if (!body_) return transform().position().xy();
    b2Vec2 c = body_->GetWorldCenter();
    return {c.x, c.y};
}

void Rigidbody2D::SetDrag(float drag) {
    // Negative damping would speed the body up instead of slowing it.
    if (!std::isfinite(drag) || drag < 0) {
        Refuse("drag", drag);
        return;
    }
    drag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Refuse("angular drag", drag);
        return;
    }
    angularDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Refuse("gravity scale", scale);
        return;
    }
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

Vec2 Rigidbody2D::velocity() const {
    // With a body, the field may be out of date, since steps change only the body's velocity.
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!Finite(v)) {
        Refuse("velocity", v);
        return;
    }
    velocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        Refuse("angular velocity", degreesPerSecond);
        return;
    }
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    // Box2D forbids enabling or disabling a body while the world is locked.
    if (body_ && !physics_->locked()) body_->SetEnabled(simulated);
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (body_) body_->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) {
        body_->SetFixedRotation(freeze);
        // SetFixedRotation also resets the mass data from the shapes, so the chosen mass is
        // applied again.
        ApplyMass();
    }
}

Vec2 Rigidbody2D::position() const {
    if (!body_) return transform().position().xy();
    physics_->SyncTransforms();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vec2 p) {
    if (!Finite(p)) {
        Refuse("position", p);
        return;
    }
    Transform& t = transform();
    t.SetPosition({p.x, p.y, t.position().z});
    if (body_) {
        body_->SetTransform({p.x, p.y}, body_->GetAngle());
        // SetTransform does not wake a sleeping body by itself.
        body_->SetAwake(true);
        // Read after the transform was moved, so this move is not taken for an outside change and
        // applied again.
        stamp_ = t.changeStamp();
    }
}

float Rigidbody2D::rotation() const {
    if (body_) physics_->SyncTransforms();
    // The body's angle accumulates: after two full turns it reads 720, not 0.
    return body_ ? body_->GetAngle() * kRad2Deg : transform().rotationZ();
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!std::isfinite(degrees)) {
        Refuse("rotation", degrees);
        return;
    }
    Transform& t = transform();
    t.SetRotationZ(degrees);
    if (body_) {
        // The angle is taken as given, without the winding correction of SyncFromTransform: 370
        // stays 370.
        body_->SetTransform(body_->GetPosition(), degrees * kDeg2Rad);
        body_->SetAwake(true);
        stamp_ = t.changeStamp();
    }
}

Vec2 Rigidbody2D::GetPoint(Vec2 point) const {
    if (!body_) {
        const Transform& t = transform();
        Vec2 d = point - t.position().xy();
        // Turns the offset back by the object's rotation. At (1, 0) turned by 90 degrees, the
        // point (1, 2) has offset (0, 2) and comes out as (2, 0).
        float a = -t.rotationZ() * kDeg2Rad, c = std::cos(a), s = std::sin(a);
        return {c * d.x - s * d.y, s * d.x + c * d.y};
    }
    physics_->SyncTransforms();
    // Box2D keeps the body's sine and cosine: no trigonometry here.
    b2Vec2 p = body_->GetLocalPoint({point.x, point.y});
    return {p.x, p.y};
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!Finite(force)) {
        Refuse("force", force);
        return;
    }
    // Without a body the push is lost, whereas a velocity would be kept. With one, an impulse
    // changes the velocity at once, while a force acts over the next step.
    if (!body_) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        body_->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!std::isfinite(torque)) {
        Refuse("torque", torque);
        return;
    }
    if (!body_) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyAngularImpulse(torque, true);
    else
        body_->ApplyTorque(torque, true);
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

// Needs an existing body, as body_ is used unchecked once the stamp differs.
void Rigidbody2D::SyncFromTransform() {
    Transform& t = transform();
    std::uint64_t s = t.changeStamp();
    if (s == stamp_) return;
    // Stored before the pose is checked, so a non-finite pose is logged once per change rather
    // than on each call.
    stamp_ = s;
    if (t.parent() != parent_) {
        parent_ = t.parent();
        depth_ = HierarchyDepth();
        physics_->MarkBodyOrderDirty();
    }
    Vec2 p = t.position().xy();
    float angle = t.rotationZ() * kDeg2Rad;
    if (!Finite(p) || !std::isfinite(angle)) {
        Log::Error("Rigidbody2D on '", name(), "': transform pose ", p, " / ", angle * kRad2Deg,
                   " is not finite; the body stays where it was");
        return;
    }
    // Keep the body's winding: joint limits compare accumulated angles.
    const float old = body_->GetAngle();
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    // The shortest turn, between minus and plus half a circle. From a body angle of 350 degrees to
    // a transform at 10, it is +20, so the body goes to 370 rather than back by 340.
    float delta = std::remainder(angle - old, twoPi);
    b2Vec2 bp = body_->GetPosition();
    // Returning here leaves a resting body asleep when the stamp changed but the pose did not. The
    // angle gets a tolerance because converting between degrees and radians rounds.
    if (bp.x == p.x && bp.y == p.y && std::fabs(delta) < 1e-6f) return;
    body_->SetTransform({p.x, p.y}, old + delta);
    if (body_->GetType() == b2_dynamicBody) body_->SetAwake(true);
}

// Needs an existing body. A given frame must already hold the parent's new pose, so bodies higher
// up have to be written first.
void Rigidbody2D::WritePoseToTransform(const Transform::Frame* parentFrame) {
    b2Vec2 p = body_->GetPosition();
    const float degrees = body_->GetAngle() * kRad2Deg;
    if (parentFrame)
        transform().SetPose2D({p.x, p.y}, degrees, *parentFrame);
    else
        transform().SetPose2D({p.x, p.y}, degrees);
}

}  // namespace knot
