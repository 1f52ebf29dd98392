/*
 * Runs the Box2D world for the engine and answers spatial queries. A fixed step pushes moved
 * transforms into the bodies, refreshes layers, steps the world, writes the poses back and then
 * delivers collision and trigger hooks. Box2D reports contacts while the world may be locked, so
 * those callbacks only record into touches_ and events_, and hooks run after the step. Contacts
 * are grouped by collider pair under a key ordered by address, so a pair with several shapes
 * enters and exits once. Queries sync the transforms first, take candidates from Box2D and reduce
 * them to one result per collider.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace knot {
namespace {

// Rays of unbounded length are cut here; Box2D needs a finite segment.
constexpr float kMaxQueryDistance = 1e5f;

// Null for a fixture that carries no collider. The cast drops const only to reach the user data;
// the fixture is not changed.
Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vec2 ToVec(b2Vec2 v) {
    return {v.x, v.y};
}

bool HasHooks(const GameObject& go, std::uint32_t bit) {
    for (auto& c : go.components())
        if (c->hooks() & bit) return true;
    return false;
}

// Whether any component would hear about this collider's contacts: most
// contacts (ragdoll limbs, rope pieces) have no listener and cost no event.
bool Heard(const Collider2D& c, std::uint32_t bit) {
    if (HasHooks(c.gameObject(), bit)) return true;
    // Deliver also sends to the body's object, so a listener there counts too. When both are the
    // same object it has been asked already.
    Rigidbody2D* rb = c.attachedRigidbody();
    return rb && &rb->gameObject() != &c.gameObject() && HasHooks(rb->gameObject(), bit);
}

bool Heard(const Collider2D& a, const Collider2D& b, bool trigger) {
    std::uint32_t bit = trigger ? kHookTrigger : kHookCollision;
    return Heard(a, bit) || Heard(b, bit);
}

}  // namespace

GameObject* Collision2D::gameObject() const {
    if (rigidbody) return &rigidbody->gameObject();
    return collider ? &collider->gameObject() : nullptr;
}

Transform* Collision2D::transform() const {
    GameObject* go = gameObject();
    return go ? &go->transform() : nullptr;
}

// One object fills all three Box2D callback roles and outlives any single world: MakeWorld hands
// the same listener to each new one.
class Physics2D::Listener final : public b2ContactListener,
                                  public b2ContactFilter,
                                  public b2DestructionListener {
  public:
    explicit Listener(Physics2D& p) : physics(p) {}
    void BeginContact(b2Contact* contact) override { physics.BeginContact(contact); }
    void EndContact(b2Contact* contact) override { physics.EndContact(contact); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Collider2D* ca = ColliderOf(a);
        Collider2D* cb = ColliderOf(b);
        // A fixture without a collider may collide with anything; BeginContact then leaves it out
        // of the events.
        return !ca || !cb || physics.ShouldCollide(*ca, *cb);
    }
    // Box2D calls this for joints it destroys along with a body. Without it the component would
    // keep a dangling joint_ and Release would destroy it a second time.
    void SayGoodbye(b2Joint* joint) override {
        if (auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) j->Forget();
    }
    void SayGoodbye(b2Fixture*) override {}

    Physics2D& physics;
};

// Key has already ordered the pair, so the hash need not give the same value for (a, b) and (b,
// a).
std::size_t Physics2D::PairHash::operator()(const PairKey& k) const {
    auto a = reinterpret_cast<std::uintptr_t>(k.a);
    auto b = reinterpret_cast<std::uintptr_t>(k.b);
    return std::hash<std::uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull));
}

// Puts the lower address first, so both argument orders find the same entry: colliders at 0x200
// and 0x100 give {0x100, 0x200} either way.
Physics2D::PairKey Physics2D::Key(const Collider2D* a, const Collider2D* b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

Physics2D::Physics2D() : listener_(std::make_unique<Listener>(*this)) {
    // All bits set: each layer meets all 32 until a pair is ignored.
    layerMatrix_.fill(~0u);
    MakeWorld(b2Vec2(0, -9.81f));
    // Remembered so that Get and TryGet can tell whether the cached instance_ belongs to the
    // current engine.
    engine_ = Engine::TryCurrent();
    instance_ = this;
}

void Physics2D::MakeWorld(b2Vec2 gravity) {
    // The old world must not report to the listener while it is being replaced.
    if (world_) {
        world_->SetContactListener(nullptr);
        world_->SetDestructionListener(nullptr);
    }
    world_ = std::make_unique<b2World>(gravity);
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(listener_.get());
    world_->SetDestructionListener(listener_.get());
    b2BodyDef def;
    // A default body definition is static and at the origin. Joints to the world attach to this
    // body, and it counts as one in GetBodyCount.
    ground_ = world_->CreateBody(&def);
    worldUsed_ = false;
}

// A world that was used and has since emptied is replaced by a fresh one with the same gravity
// before the new body is made. ground_ changes with it, so a ground body pointer must not be kept
// across this call. worldUsed_ stops an untouched world from being replaced again.
b2Body* Physics2D::CreateBody(const b2BodyDef& def) {
    // Only the ground is left, and no joint (a joint needs a body of its own).
    if (worldUsed_ && world_->GetBodyCount() == 1 && world_->GetJointCount() == 0)
        MakeWorld(world_->GetGravity());
    worldUsed_ = true;
    return world_->CreateBody(&def);
}

Physics2D::~Physics2D() {
    // Components are gone by now; drop the listeners before the world frees what is left.
    world_->SetContactListener(nullptr);
    world_->SetDestructionListener(nullptr);
    world_.reset();
    // A newer instance may have taken the slot; leave that one in place.
    if (instance_ == this) instance_ = nullptr;
}

// Tries the cached instance, then the engine's own lookup, and creates the system only when both
// fail. The engine check keeps one engine from getting another's world.
Physics2D& Physics2D::Get() {
    Engine& engine = Engine::Current();
    if (instance_ && instance_->engine_ == &engine) return *instance_;
    if (auto* p = engine.GetSystem<Physics2D>()) return *p;
    return engine.AddSystem(std::make_unique<Physics2D>());
}

// Same lookup as Get, but returns null instead of creating the system.
Physics2D* Physics2D::TryGet() {
    Engine* e = Engine::TryCurrent();
    if (instance_ && instance_->engine_ == e) return instance_;
    return e ? e->GetSystem<Physics2D>() : nullptr;
}

Vec2 Physics2D::gravity() const {
    return ToVec(world_->GetGravity());
}

void Physics2D::SetGravity(Vec2 g) {
    if (!Finite(g)) {
        Log::Error("Physics2D: gravity ", g, " is not finite; kept ", gravity());
        return;
    }
    world_->SetGravity({g.x, g.y});
}

bool Physics2D::locked() const {
    return world_->IsLocked();
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Error("Physics2D: IgnoreLayerCollision with layer ", a, " and ", b, ": layers are 0 to 31");
        return;
    }
    // Both halves of the matrix change together: ignoring layers 3 and 5 clears bit 5 of row 3 and
    // bit 3 of row 5. ShouldCollide can therefore read a single row.
    if (ignore) {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    } else {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    }
    // Box2D keeps its verdict on an existing contact until a fixture is refiltered, so colliders
    // on either layer must be asked again.
    for (Collider2D* c : colliders_)
        if (c->layer_ == a || c->layer_ == b) Refilter(*c);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) const {
    // A layer outside 0 to 31 has no row and counts as not ignored, in line with ShouldCollide.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (layerMatrix_[a] & (1u << b)) == 0;
}

// Keeps two records in step: the ignored_ map, which answers lookups and detects repeats, and each
// collider's partner list, which serves ShouldCollide and the clean-up on destruction. A repeated
// call returns early, so a partner is listed only once.
void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
    if (&a == &b) return;
    PairKey key = Key(&a, &b);
    if (ignore) {
        if (!ignored_.emplace(key, 0).second) return;
        a.ignoring_.push_back(&b);
        b.ignoring_.push_back(&a);
    } else {
        if (ignored_.erase(key) == 0) return;
        std::erase(a.ignoring_, &b);
        std::erase(b.ignoring_, &a);
    }
    Refilter(a);
    Refilter(b);
}

bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const {
    return ignored_.count(Key(&a, &b)) != 0;
}

// Removes each raw pointer to the dying collider from the map and from its partners. A new
// collider at the same address would otherwise inherit the ignored pairs.
void Physics2D::OnColliderDestroyed(Collider2D* c) {
    for (Collider2D* other : c->ignoring_) {
        ignored_.erase(Key(c, other));
        std::erase(other->ignoring_, c);
    }
    c->ignoring_.clear();
}

bool Physics2D::ShouldCollide(const Collider2D& a, const Collider2D& b) const {
    // Box2D asks for each new pair of boxes, and again each time either box
    // moves while the pair is refused (a rope piece next to its knob, every
    // few steps): answer from the colliders themselves, without the hash map.
    // The layers were refreshed just before the step (RefilterLayers).
    int la = a.layer_, lb = b.layer_;
    if (la >= 0 && la < 32 && lb >= 0 && lb < 32 && (layerMatrix_[la] & (1u << lb)) == 0) return false;
    // An ignored pair stands in both lists, so searching the shorter one is enough: with 1 and 40
    // partners, one entry is compared.
    const bool aShorter = a.ignoring_.size() <= b.ignoring_.size();
    const std::vector<Collider2D*>& list = aShorter ? a.ignoring_ : b.ignoring_;
    const Collider2D* other = aShorter ? &b : &a;
    return std::find(list.begin(), list.end(), other) == list.end();
}

void Physics2D::Refilter(Collider2D& c) {
    for (b2Fixture* f : c.fixtures_)
        f->Refilter();
}

// Each collider holds a copy of its object's layer, compared here once a step. A changed layer
// thus takes effect at the next step, and only the colliders concerned are refiltered.
void Physics2D::RefilterLayers() {
    for (Collider2D* c : colliders_) {
        int layer = c->gameObject().layer;
        if (layer != c->layer_) {
            c->layer_ = layer;
            Refilter(*c);
        }
    }
}

bool Physics2D::IsTouching(const Collider2D& a, const Collider2D& b) const {
    auto it = touches_.find(Key(&a, &b));
    return it != touches_.end() && !it->second.contacts.empty();
}

void Physics2D::AddBody(Rigidbody2D* body) {
    bodies_.push_back(body);
    // The new body may sit above ones already listed, so WriteBackPoses must sort by depth again.
    // Removal keeps the order and needs no flag.
    bodyOrderDirty_ = true;
}
void Physics2D::RemoveBody(Rigidbody2D* body) {
    std::erase(bodies_, body);
}
void Physics2D::AddCollider(Collider2D* c) {
    colliders_.push_back(c);
}
void Physics2D::RemoveCollider(Collider2D* c) {
    std::erase(colliders_, c);
}
void Physics2D::AddJoint(Joint2D* j) {
    joints_.push_back(j);
}
void Physics2D::RemoveJoint(Joint2D* j) {
    std::erase(joints_, j);
}

void Physics2D::OnBodyCreated(Rigidbody2D* body) {
    // Joints that waited for this body; a build may add or remove joints, so walk a copy.
    std::vector<Joint2D*> waiting;
    for (Joint2D* j : joints_)
        if (!j->joint_ && (j->connected_.get() == body || j->attachedRigidbody() == body))
            waiting.push_back(j);
    for (Joint2D* j : waiting)
        if (std::find(joints_.begin(), joints_.end(), j) != joints_.end()) j->Build();
}

// Walks the list itself, unlike OnBodyCreated: a mass change only edits the settings of live
// joints and leaves joints_ alone.
void Physics2D::OnMassChanged(Rigidbody2D* body) {
    for (Joint2D* j : joints_)
        if (j->joint_ && (j->connected_.get() == body || j->attachedRigidbody() == body)) j->OnMassChanged();
}

void Physics2D::SyncTransforms() {
    // The stamp is shared by all transforms, so when none has changed the call costs one
    // comparison. That keeps it cheap for the queries and joint builds that call it each time.
    if (Transform::lastChangeStamp() == syncedStamp_) return;
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        bodies_[i]->SyncFromTransform();
    // A collider moved under another body re-registers: walk a copy, kept
    // between steps so that a step allocates nothing.
    std::vector<Collider2D*> colliders = std::move(syncScratch_);
    colliders.assign(colliders_.begin(), colliders_.end());
    for (Collider2D* c : colliders)
        if (c->isAttached()) c->SyncFromTransform();
    syncScratch_ = std::move(colliders);
    syncedStamp_ = Transform::lastChangeStamp();
}

// The order matters. Transforms and layers go in first because the step reads them. stepIndex_
// rises before Step so that BeginContact marks new touches with this step, which CollectStays
// relies on. Poses are written back before DispatchEvents, so hooks see the transforms as the step
// left them.
void Physics2D::FixedStep(double dt) {
    SyncTransforms();
    RefilterLayers();
    ++stepIndex_;
    world_->Step(static_cast<float>(dt), velocityIterations, positionIterations);
    WriteBackPoses();
    CollectStays();
    DispatchEvents();
}

void Physics2D::WriteBackPoses() {
    if (bodyOrderDirty_) {
        // Parents first: a child's world pose is written relative to its parent's new one.
        std::stable_sort(bodies_.begin(), bodies_.end(),
                         [](const Rigidbody2D* a, const Rigidbody2D* b) { return a->depth_ < b->depth_; });
        bodyOrderDirty_ = false;
    }
    // Siblings (the pieces of a rope) share their parent's frame: take it once
    // while the parent stays unmoved.
    const Transform* framed = nullptr;
    std::uint64_t framedStamp = 0;
    Transform::Frame frame;
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (b->GetType() == b2_staticBody || !b->IsAwake() || !b->IsEnabled()) continue;
        const Transform* parent = rb->transform().parent();
        // The stamp is checked besides the pointer because the parent may have been moved by its
        // own body since the frame was taken.
        if (parent && (parent != framed || parent->changeStamp() != framedStamp)) {
            frame = parent->worldFrame();
            framed = parent;
            framedStamp = parent->changeStamp();
        }
        rb->WritePoseToTransform(parent ? &frame : nullptr);
        // Parents were written before: this stamp already includes their moves.
        rb->stamp_ = rb->transform().changeStamp();
        for (Collider2D* c : rb->attached_)
            c->stamp_ = &c->gameObject() == &rb->gameObject() ? rb->stamp_ : c->transform().changeStamp();
    }
    // These moves came from the world itself. Without this the next SyncTransforms would take them
    // for outside changes and walk all the bodies and colliders.
    syncedStamp_ = Transform::lastChangeStamp();
}

// Box2D calls this for each pair of shapes, and touches_ gathers them by collider pair. Only the
// first contact of a pair queues an Enter; later ones just join the list, or add their points if
// that Enter is from the same step.
void Physics2D::BeginContact(b2Contact* contact) {
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    PairKey key = Key(ca, cb);
    Touch& t = touches_[key];
    t.contacts.push_back(contact);
    bool flip = key.a != ca;  // Box2D's A is our b
    if (t.contacts.size() == 1) {
        t.a = const_cast<Collider2D*>(key.a);
        t.b = const_cast<Collider2D*>(key.b);
        t.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        t.enteredAt = stepIndex_;
        // SIZE_MAX means no Enter is queued. It stays so when nobody listens, and further shapes
        // of the pair then add no points.
        t.pendingEnter = SIZE_MAX;
        if (!Heard(*ca, *cb, t.trigger)) return;
        Event e{EventKind::Enter, t.trigger, t.a, t.b, {}, {}, {}};
        const b2Body* ba = (flip ? contact->GetFixtureB() : contact->GetFixtureA())->GetBody();
        const b2Body* bb = (flip ? contact->GetFixtureA() : contact->GetFixtureB())->GetBody();
        // Read here because the solver has not yet resolved this contact; afterwards the impact
        // speed would be gone.
        e.velocityA = ToVec(ba->GetLinearVelocity());
        e.velocityB = ToVec(bb->GetLinearVelocity());
        if (!t.trigger) AddPoints(e, contact, flip);
        t.pendingEnter = events_.size();
        events_.push_back(std::move(e));
    } else if (t.enteredAt == stepIndex_ && t.pendingEnter < events_.size() && !t.trigger) {
        // Another shape of the same pair began in the same step: one Enter with all points.
        AddPoints(events_[t.pendingEnter], contact, flip);
    }
}

// Only the end of the pair's last contact queues an Exit. Box2D also calls this outside a step,
// when a touching fixture is destroyed; the Exit then waits in events_ for the next dispatch.
void Physics2D::EndContact(b2Contact* contact) {
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    auto it = touches_.find(Key(ca, cb));
    if (it == touches_.end()) return;
    Touch& t = it->second;
    std::erase(t.contacts, contact);
    if (!t.contacts.empty()) return;
    if (Heard(*ca, *cb, t.trigger))
        events_.push_back(Event{EventKind::Exit, t.trigger, t.a, t.b, {}, {}, {}});
    touches_.erase(it);
}

// Stores normals from the pair's a to its b, whatever order Box2D used: a Box2D normal of (0, 1)
// with the sides flipped is kept as (0, -1). A contact without manifold points adds nothing.
void Physics2D::AddPoints(Event& e, b2Contact* contact, bool flip) const {
    const b2Manifold* m = contact->GetManifold();
    if (m->pointCount == 0) return;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    Vec2 n = ToVec(wm.normal);  // Box2D: from its A to its B
    if (flip) n = -n;
    for (int i = 0; i < m->pointCount; ++i)
        e.points.push_back({ToVec(wm.points[i]), n, wm.separations[i]});
}

void Physics2D::CollectStays() {
    // A pair that began in this step already has its Enter, so a touch begun in step 10 gets its
    // first Stay in step 11. pendingEnter is cleared because DispatchEvents is about to empty the
    // queue it indexes. Sleeping bodies stay in touches_ and go on getting Stays.
    for (auto& [key, t] : touches_) {
        if (t.enteredAt == stepIndex_) {
            t.pendingEnter = SIZE_MAX;
            continue;
        }
        if (!Heard(*key.a, *key.b, t.trigger)) continue;
        Event e{EventKind::Stay, t.trigger, t.a, t.b, {}, {}, {}};
        if (!t.contacts.empty()) {
            b2Contact* c = t.contacts.front();
            bool flip = ColliderOf(c->GetFixtureA()) != key.a;
            // For a Stay the velocities are those left after the step, unlike an Enter's.
            e.velocityA = ToVec((flip ? c->GetFixtureB() : c->GetFixtureA())->GetBody()->GetLinearVelocity());
            e.velocityB = ToVec((flip ? c->GetFixtureA() : c->GetFixtureB())->GetBody()->GetLinearVelocity());
            // Box2D may order the two fixtures by shape type, so contacts of one pair can differ
            // in which side is A; the flip is worked out for each.
            if (!t.trigger)
                for (b2Contact* each : t.contacts)
                    AddPoints(e, each, ColliderOf(each->GetFixtureA()) != key.a);
        }
        events_.push_back(std::move(e));
    }
}

void Physics2D::DispatchEvents() {
    if (events_.empty()) return;
    // Hooks may destroy colliders at once; their Exits queue up for the next step.
    std::vector<Event> events;
    // The loop needs a list that stays put: a hook that destroys a collider can make EndContact
    // append to events_ meanwhile.
    events.swap(events_);
    for (const Event& e : events) {
        Deliver(e, true);
        Deliver(e, false);
    }
}

// Tells one side of the pair. Receivers are gathered as references before the first call, because
// a hook may add, remove or destroy components while the others still wait.
void Physics2D::Deliver(const Event& e, bool sideA) {
    Collider2D* self = (sideA ? e.a : e.b).get();
    Collider2D* other = (sideA ? e.b : e.a).get();
    // If either collider is gone the event is dropped, Exits included.
    if (!self || !other) return;
    // A collider an earlier hook of this step switched off has left the world
    // and its touches with it; told now, it would pass for a static one.
    if (e.kind != EventKind::Exit && (!self->isAttached() || !other->isAttached())) return;
    const std::uint32_t bit = e.trigger ? kHookTrigger : kHookCollision;

    GameObject* targets[2] = {&self->gameObject(), nullptr};
    // The body's object is a second target only when it differs from the collider's; otherwise its
    // components would be told twice.
    if (Rigidbody2D* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0])
        targets[1] = &rb->gameObject();
    std::vector<Ref<Component>> receivers;
    for (GameObject* go : targets) {
        if (!go) continue;
        for (auto& c : go->components())
            if (c->hooks() & bit) receivers.push_back(c.get());
    }
    if (receivers.empty()) return;

    Collision2D collision;
    if (!e.trigger) {
        collision.collider = other;
        collision.otherCollider = self;
        collision.rigidbody = other->attachedRigidbody();
        collision.otherRigidbody = self->attachedRigidbody();
        Vec2 vSelf = sideA ? e.velocityA : e.velocityB;
        Vec2 vOther = sideA ? e.velocityB : e.velocityA;
        // Motion as the receiver sees it: a receiver moving at (2, 0) met by a body at (-3, 0)
        // gets (-5, 0).
        collision.relativeVelocity = vOther - vSelf;
        collision.contacts = e.points;
        if (sideA)  // points were stored with normals from a to b: towards side b
            for (auto& p : collision.contacts)
                p.normal = -p.normal;
    }
    Ref<Collider2D> otherRef = other;
    for (auto& ref : receivers) {
        Component* c = ref.get();
        Collider2D* o = otherRef.get();
        // Checked before each call, since an earlier receiver's hook may have destroyed the other
        // collider or destroyed or disabled this component.
        if (!c || !o || !c->isActiveAndEnabled()) continue;
        if (e.trigger) {
            switch (e.kind) {
                case EventKind::Enter:
                    Engine::Guard(c, "OnTriggerEnter2D", [&] { c->OnTriggerEnter2D(*o); });
                    break;
                case EventKind::Stay:
                    Engine::Guard(c, "OnTriggerStay2D", [&] { c->OnTriggerStay2D(*o); });
                    break;
                case EventKind::Exit:
                    Engine::Guard(c, "OnTriggerExit2D", [&] { c->OnTriggerExit2D(*o); });
                    break;
            }
        } else {
            if (!Ref<Collider2D>(collision.otherCollider)) break;
            switch (e.kind) {
                case EventKind::Enter:
                    Engine::Guard(c, "OnCollisionEnter2D", [&] { c->OnCollisionEnter2D(collision); });
                    break;
                case EventKind::Stay:
                    Engine::Guard(c, "OnCollisionStay2D", [&] { c->OnCollisionStay2D(collision); });
                    break;
                case EventKind::Exit:
                    Engine::Guard(c, "OnCollisionExit2D", [&] { c->OnCollisionExit2D(collision); });
                    break;
            }
        }
    }
}

// The common filter of the queries. It reads the object's current layer rather than the copy
// refreshed at each step, so a change counts at once. Mask 5 (binary 101) accepts layers 0 and 2;
// a layer outside 0 to 31 matches no mask.
bool Physics2D::Accepts(const b2Fixture* f, std::uint32_t layerMask) const {
    Collider2D* c = ColliderOf(f);
    if (!c) return false;
    if (f->IsSensor() && !queriesHitTriggers) return false;
    int layer = c->gameObject().layer;
    return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0;
}

// The fixture must have passed Accepts, as its collider is used unchecked. Distance 3 of length 12
// gives fraction 0.25; a length of 0 gives 0 instead of a division by zero.
RaycastHit2D Physics2D::MakeHit(b2Fixture* f, Vec2 point, Vec2 normal, float distance, float length) const {
    RaycastHit2D h;
    h.collider = ColliderOf(f);
    h.rigidbody = h.collider->attachedRigidbody();
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &h.collider->transform();
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.fraction = length > 0 ? distance / length : 0;
    return h;
}

namespace {

// Collects fixtures whose boxes overlap a query box.
class BoxQuery final : public b2QueryCallback {
  public:
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        // True asks Box2D to go on; false would end the search at this fixture.
        return true;
    }
    std::vector<b2Fixture*> found;
};

// Gathers each hit along the ray. Box2D reports them in no set order, so sorting is left to
// KeepNearestPerCollider.
class RayQuery final : public b2RayCastCallback {
  public:
    struct Hit {
        b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        hits.push_back({f, p, n, fraction});
        return 1;  // keep going: we want them all
    }
    std::vector<Hit> hits;
};

// The exact test that follows a box query. Edge shapes have no inside, so Box2D answers false for
// them.
bool FixtureContains(const b2Fixture* f, b2Vec2 p) {
    const b2Shape* s = f->GetShape();
    const b2Transform& xf = f->GetBody()->GetTransform();
    for (int i = 0; i < s->GetChildCount(); ++i)
        if (s->TestPoint(xf, p)) return true;
    return false;
}

// Finds candidates only: Box2D compares the enlarged boxes of its broad phase, so a result may not
// touch the point at all. Callers must test the shape itself. Point (2, 3) with margin 0.5 asks
// for (1.5, 2.5) to (2.5, 3.5).
std::vector<b2Fixture*> FixturesAt(b2World& world, b2Vec2 p, float margin = 0.0f) {
    BoxQuery q;
    b2AABB box;
    box.lowerBound = p - b2Vec2(margin, margin);
    box.upperBound = p + b2Vec2(margin, margin);
    world.QueryAABB(&q, box);
    return q.found;
}

// Keeps the nearest hit of each collider: a collider made of several shapes
// (a capsule, a concave polygon, a chain) is reported once.
void KeepNearestPerCollider(std::vector<RaycastHit2D>& hits) {
    // After sorting, the first hit seen of a collider is its nearest: A at 2, B at 3 and A at 5
    // become A at 2 and B at 3. Equal distances keep the order in which they were found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    std::vector<RaycastHit2D> out;
    out.reserve(hits.size());
    for (const auto& h : hits)
        if (std::none_of(out.begin(), out.end(),
                         [&](const RaycastHit2D& o) { return o.collider == h.collider; }))
            out.push_back(h);
    hits.swap(out);
}

}  // namespace

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                std::uint32_t layerMask) {
    std::vector<RaycastHit2D> hits;
    // An infinite distance is allowed and cut further down; only NaN is refused.
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
        Log::Error("Physics2D: ray from ", origin, " along ", direction, " for ", distance, " is not finite");
        return hits;
    }
    SyncTransforms();
    const b2Vec2 o(origin.x, origin.y);
    Vec2 dir = direction.normalized();
    // Written as a negated comparison so that zero and negative distances also become point
    // queries.
    const bool pointQuery = dir == Vec2{} || !(distance > 1e-6f);
    // Box2D's ray does not report a solid shape it starts inside, so those are found separately,
    // at distance 0 and with a normal against the ray. With queriesStartInColliders off, a real
    // ray passes them over.
    if (pointQuery || queriesStartInColliders) {
        for (b2Fixture* f : FixturesAt(*world_, o))
            if (Accepts(f, layerMask) && FixtureContains(f, o))
                hits.push_back(MakeHit(f, origin, -dir, 0, distance));
    }
    // An infinite ray becomes 1e5 long, and fractions refer to that: a hit at 50 has fraction
    // 0.0005.
    const float length = std::min(distance, kMaxQueryDistance);
    const b2Vec2 end = o + length * b2Vec2(dir.x, dir.y);
    if (!pointQuery && (end - o).LengthSquared() > 0) {  // Box2D asserts on a ray of no length
        RayQuery q;
        world_->RayCast(&q, o, end);
        for (const auto& h : q.hits)
            if (Accepts(h.fixture, layerMask))
                hits.push_back(
                    MakeHit(h.fixture, ToVec(h.point), ToVec(h.normal), h.fraction * length, length));
    }
    KeepNearestPerCollider(hits);
    return hits;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask) {
    auto hits = RaycastAll(origin, direction, distance, layerMask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, std::uint32_t layerMask) {
    std::vector<Collider2D*> out;
    // No direction and no distance make this a point query, which tests containment whatever
    // queriesStartInColliders says.
    for (const auto& h : RaycastAll(point, {}, 0, layerMask))
        out.push_back(h.collider);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, std::uint32_t layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask) {
    std::vector<Collider2D*> out;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Error("Physics2D: circle at ", center, " of radius ", radius, " is not a valid query");
        return out;
    }
    SyncTransforms();
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf(b2Vec2(center.x, center.y), b2Rot(0));
    for (b2Fixture* f : FixturesAt(*world_, xf.p, radius)) {
        if (!Accepts(f, layerMask)) continue;
        Collider2D* c = ColliderOf(f);
        // A collider already listed through another of its shapes needs no second test. The list
        // follows the order of the box query, not distance.
        if (std::find(out.begin(), out.end(), c) != out.end()) continue;
        const b2Shape* s = f->GetShape();
        for (int i = 0; i < s->GetChildCount(); ++i)
            if (b2TestOverlap(&circle, 0, s, i, xf, f->GetBody()->GetTransform())) {
                out.push_back(c);
                break;
            }
    }
    return out;
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   std::uint32_t layerMask) {
    std::vector<RaycastHit2D> hits;
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(radius) || radius < 0 ||
        std::isnan(distance)) {
        Log::Error("Physics2D: circle cast from ", origin, " radius ", radius, " along ", direction,
                   " is not a valid query");
        return hits;
    }
    SyncTransforms();
    Vec2 dir = direction.normalized();
    // Without a direction or a positive distance, only overlaps at the start are looked for.
    float length = dir == Vec2{} ? 0.0f : std::min(std::max(distance, 0.0f), kMaxQueryDistance);
    b2Vec2 o(origin.x, origin.y), d(dir.x * length, dir.y * length);
    BoxQuery q;
    b2AABB box;
    // The box covers the whole sweep: radius 1 from (0, 0) along (1, 0) for 4 asks for (-1, -1) to
    // (5, 1).
    box.lowerBound = b2Min(o, o + d) - b2Vec2(radius, radius);
    box.upperBound = b2Max(o, o + d) + b2Vec2(radius, radius);
    world_->QueryAABB(&q, box);

    b2CircleShape circle;
    circle.m_radius = radius;
    const b2Transform start(o, b2Rot(0));
    for (b2Fixture* f : q.found) {
        if (!Accepts(f, layerMask)) continue;
        const b2Shape* s = f->GetShape();
        const b2Transform& xf = f->GetBody()->GetTransform();
        for (int i = 0; i < s->GetChildCount(); ++i) {
            // A shape already overlapped at the start is reported at distance 0 without a cast;
            // b2Distance supplies its point.
            if (b2TestOverlap(&circle, 0, s, i, start, xf)) {
                b2DistanceInput di;
                di.proxyA.Set(&circle, 0);
                di.proxyB.Set(s, i);
                di.transformA = start;
                di.transformB = xf;
                // With radii left out, the point lies on the shape's core, which for a circle is
                // its centre.
                di.useRadii = false;
                b2SimplexCache cache;
                // Zero tells b2Distance that there is no earlier result to start from; the cache
                // is not initialised otherwise.
                cache.count = 0;
                b2DistanceOutput out;
                b2Distance(&out, &cache, &di);
                hits.push_back(MakeHit(f, ToVec(out.pointB), -dir, 0, length));
                continue;
            }
            if (length <= 0) continue;
            b2ShapeCastInput in;
            // The shape stands still as A and the circle moves as B, so the normal points from the
            // shape towards the circle, as a ray's does.
            in.proxyA.Set(s, i);
            in.proxyB.Set(&circle, 0);
            in.transformA = xf;
            in.transformB = start;
            in.translationB = d;
            b2ShapeCastOutput out;
            // lambda is the part of the sweep covered before contact: 0.25 of a length of 8 gives
            // distance 2.
            if (b2ShapeCast(&out, &in) && out.lambda <= 1)
                hits.push_back(MakeHit(f, ToVec(out.point), ToVec(out.normal), out.lambda * length, length));
        }
    }
    KeepNearestPerCollider(hits);
    return hits;
}

}  // namespace knot
