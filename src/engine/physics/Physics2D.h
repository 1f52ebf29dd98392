#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision2D.h"

class b2World;
class b2Body;
class b2Contact;
class b2Fixture;
struct b2BodyDef;
struct b2Vec2;

namespace knot {

class Rigidbody2D;
class Collider2D;
class Joint2D;

// Every layer but "Ignore Raycast".
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// The game's one Box2D world, plugged into the engine's fixed step: it brings
// bodies up to date with transforms that game code moved, steps Box2D, writes
// the bodies' poses back to their transforms and then calls the contact hooks
// that the step recorded. Box2D's world is locked while it steps: its
// callbacks only record, and nothing is created or destroyed inside them.
//
// Hooks go to the enabled components of each collider's object and of its
// body's object, first for one side of a pair, then for the other. A pair that
// ends because a collider was switched off or destroyed outside a step hears
// its Exit at the next step, and only while both colliders still exist.
class Physics2D final : public EngineSystem {
  public:
    Physics2D();
    ~Physics2D() override;

    // The running engine's physics; added to the engine on first use.
    static Physics2D& Get();
    // Null when the running engine has no physics yet (or no engine runs).
    static Physics2D* TryGet();

    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);  // refuses non-finite values with a log error

    // Whether queries report trigger colliders. Global, as game code expects:
    // each caller sets it before querying or runs with the value last set.
    bool queriesHitTriggers = true;
    // Whether a ray reports the colliders that contain its origin (at distance 0).
    bool queriesStartInColliders = true;
    int velocityIterations = 8;
    int positionIterations = 3;

    // The collision matrix between the 32 layers; every pair collides at start.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Stops (or restores) contacts between two colliders; existing contacts end
    // at the next step. Kept until either collider is destroyed.
    void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
    bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const;

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Every collider the ray meets, nearest first. A zero direction returns the
    // colliders that contain `origin`.
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                         std::uint32_t layerMask = kDefaultRaycastLayers);
    // The nearest hit, or an empty hit.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                         std::uint32_t layerMask = kDefaultRaycastLayers);
    Collider2D* OverlapPoint(Vec2 point, std::uint32_t layerMask = kDefaultRaycastLayers);
    std::vector<Collider2D*> OverlapPointAll(Vec2 point, std::uint32_t layerMask = kDefaultRaycastLayers);
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                              std::uint32_t layerMask = kDefaultRaycastLayers);
    // A circle swept along a direction: every collider it meets, nearest first;
    // colliders it overlaps at the start come first at distance 0.
    std::vector<RaycastHit2D> CircleCastAll(Vec2 origin, float radius, Vec2 direction,
                                            float distance = kInfinity,
                                            std::uint32_t layerMask = kDefaultRaycastLayers);

    // Teleports bodies and rebuilds shapes whose transforms game code moved
    // since the last step. Runs before each step and each query.
    void SyncTransforms();

    void FixedStep(double dt) override;

    b2World& world() { return *world_; }
    // Creates a body for a component. When every body made before is gone,
    // the new one goes into a new world: Box2D's broad phase keeps the shape
    // of what it held (its tree, the ids it hands out), and so the order of
    // the contacts it finds and the solver's results, so a level built into
    // a world emptied by the one before would step differently from the same
    // level in a new engine.
    b2Body* CreateBody(const b2BodyDef& def);
    // Static body at the origin: the other end of a joint with no connected body.
    b2Body* groundBody() const { return ground_; }
    // True while Box2D steps: creating or destroying anything now would corrupt the world.
    bool locked() const;
    std::int64_t stepCount() const { return stepIndex_; }
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;

  private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class Joint2D;

    // Bookkeeping for the components.
    void AddBody(Rigidbody2D* body);
    void RemoveBody(Rigidbody2D* body);
    void AddCollider(Collider2D* collider);
    void RemoveCollider(Collider2D* collider);
    void AddJoint(Joint2D* joint);
    void RemoveJoint(Joint2D* joint);
    void OnBodyCreated(Rigidbody2D* body);
    void OnMassChanged(Rigidbody2D* body);
    void OnColliderDestroyed(Collider2D* collider);
    void MarkBodyOrderDirty() { bodyOrderDirty_ = true; }
    bool ShouldCollide(const Collider2D& a, const Collider2D& b) const;
    void MakeWorld(b2Vec2 gravity);

    class Listener;
    friend class Listener;

    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        bool trigger;
        Ref<Collider2D> a, b;
        std::vector<ContactPoint2D> points;  // normals point from a to b
        Vec2 velocityA, velocityB;
    };
    struct PairKey {
        const Collider2D* a;
        const Collider2D* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        std::size_t operator()(const PairKey& k) const;
    };
    struct Touch {
        Ref<Collider2D> a, b;  // a is the lower address, as in the key
        bool trigger = false;
        std::vector<b2Contact*> contacts;
        std::int64_t enteredAt = -1;  // step of the Enter, so that it gets no Stay in the same step
        std::size_t pendingEnter = SIZE_MAX;
    };

    static PairKey Key(const Collider2D* a, const Collider2D* b);
    void BeginContact(b2Contact* contact);
    void EndContact(b2Contact* contact);
    void AddPoints(Event& e, b2Contact* contact, bool flip) const;
    void WriteBackPoses();
    void CollectStays();
    void DispatchEvents();
    void Deliver(const Event& e, bool sideA);
    void RefilterLayers();
    void Refilter(Collider2D& c);
    RaycastHit2D MakeHit(b2Fixture* fixture, Vec2 point, Vec2 normal, float distance, float length) const;
    bool Accepts(const b2Fixture* fixture, std::uint32_t layerMask) const;

    static inline Physics2D* instance_ = nullptr;
    Engine* engine_ = nullptr;

    std::unique_ptr<Listener> listener_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;
    std::array<std::uint32_t, 32> layerMatrix_;
    std::unordered_map<PairKey, int, PairHash> ignored_;
    std::unordered_map<PairKey, Touch, PairHash> touches_;
    std::vector<Event> events_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Collider2D*> syncScratch_;
    std::vector<Joint2D*> joints_;
    std::uint64_t syncedStamp_ = ~0ull;
    std::int64_t stepIndex_ = 0;
    bool bodyOrderDirty_ = false;
    bool worldUsed_ = false;  // a body other than the ground was ever made in this world
};

}  // namespace knot
