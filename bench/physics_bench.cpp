// The same rope-and-ragdoll scene stepped (a) through the engine, with
// components and transforms kept in sync, and (b) with raw Box2D calls.
// Prints both and the median ratio a/b over interleaved pairs.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "Interleave.h"
#include "WorldCensus.h"

namespace {

using namespace knot;

// The rope has 40 pieces but 41 links, counting the one to each static end, which is why the half
// span is 41 * 0.2 / 2 = 4.1. At these distances every spring starts at its rest length. A run of
// 3000 steps of 0.02 s covers 60 s of game time.
constexpr int kPieces = 40;
constexpr float kSpacing = 0.2f;
constexpr float kPieceMass = 50;
constexpr float kFrequency = 40;
constexpr float kPieceRadius = 0.05f;
constexpr int kSteps = 3000;
constexpr float kDt = 0.02f;
constexpr float kHalfSpan = (kPieces + 1) * kSpacing / 2;

// One limb: a box (or a circle for the head), its mass and the limb it hangs from.
struct Limb {
    // Plain data read by both builders, so a change to a limb reaches both scenes. Boxes give
    // their full width and height, and the limits are in degrees.
    const char* name;
    Vec2 at;
    Vec2 size;  // x = radius for the head
    float mass;
    // Otherwise an index into the same list. The parent must come before its child, because both
    // builders look it up among the limbs already made.
    int parent;  // -1: hangs from the middle piece of the rope
    // Its x, like that of `at`, is an offset that the builders add to the middle piece's x; y is
    // used as it stands, since the rope starts at height 0.
    Vec2 joint;  // world position of the hinge to its parent
    float lower, upper;
    bool circle = false;
};

// A person of 11 limbs hanging by the neck-end of the torso below the middle of the rope.
std::vector<Limb> Ragdoll() {
    // Height of the neck hinge; every other height is written relative to it, so changing it moves
    // the whole figure. The limbs weigh 16.7 together, about a third of one rope piece.
    const float top = -0.3f;
    return {
        {"torso", {0, top - 0.35f}, {0.3f, 0.6f}, 4, -1, {0, top}, -30, 30},
        {"head", {0, top + 0.15f}, {0.14f, 0}, 1.5f, 0, {0, top}, -40, 40, true},
        {"pelvis", {0, top - 0.8f}, {0.28f, 0.25f}, 3, 0, {0, top - 0.65f}, -20, 20},
        {"upperArmL", {-0.25f, top - 0.25f}, {0.1f, 0.35f}, 0.8f, 0, {-0.2f, top - 0.1f}, -120, 120},
        {"lowerArmL", {-0.25f, top - 0.6f}, {0.09f, 0.35f}, 0.6f, 3, {-0.25f, top - 0.42f}, -120, 0},
        {"upperArmR", {0.25f, top - 0.25f}, {0.1f, 0.35f}, 0.8f, 0, {0.2f, top - 0.1f}, -120, 120},
        {"lowerArmR", {0.25f, top - 0.6f}, {0.09f, 0.35f}, 0.6f, 5, {0.25f, top - 0.42f}, 0, 120},
        {"upperLegL", {-0.08f, top - 1.15f}, {0.13f, 0.45f}, 1.5f, 2, {-0.08f, top - 0.92f}, -90, 30},
        {"lowerLegL", {-0.08f, top - 1.6f}, {0.11f, 0.45f}, 1.2f, 7, {-0.08f, top - 1.37f}, 0, 120},
        {"upperLegR", {0.08f, top - 1.15f}, {0.13f, 0.45f}, 1.5f, 2, {0.08f, top - 0.92f}, -30, 90},
        {"lowerLegR", {0.08f, top - 1.6f}, {0.11f, 0.45f}, 1.2f, 9, {0.08f, top - 1.37f}, -120, 0},
    };
}

// Piece 0 lies one spacing in from the left end, at -4.1 + 0.2 = -3.9, and piece 39 at 3.9, one
// spacing short of the right end.
float PieceX(int i) {
    return -kHalfSpan + kSpacing * static_cast<float>(i + 1);
}

// (a) Through the engine: game objects, components, the engine's frame loop.
void BuildEngineScene() {
    // Creates a game object, places it and gives it a body of the wanted type. Shape and mass are
    // left to the caller.
    auto body = [](const char* name, Vec2 at, RigidbodyType2D type) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetBodyType(type);
        return rb;
    };
    Rigidbody2D* left = body("left", {-kHalfSpan, 0}, RigidbodyType2D::Static);
    Rigidbody2D* right = body("right", {kHalfSpan, 0}, RigidbodyType2D::Static);
    left->gameObject().AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    right->gameObject().AddComponent<CircleCollider2D>()->SetRadius(0.1f);

    std::vector<Rigidbody2D*> pieces;
    Rigidbody2D* previous = left;
    for (int i = 0; i < kPieces; ++i) {
        Rigidbody2D* rb = body("piece", {PieceX(i), 0}, RigidbodyType2D::Dynamic);
        rb->gameObject().AddComponent<CircleCollider2D>()->SetRadius(kPieceRadius);
        rb->SetMass(kPieceMass);
        // Each piece owns the spring to its left neighbour. Frequency and rest length must stay
        // equal to those in RawSpring, or the two sides solve different ropes.
        auto* spring = rb->gameObject().AddComponent<SpringJoint2D>();
        spring->SetFrequency(kFrequency);
        spring->SetAutoConfigureDistance(false);
        spring->SetDistance(kSpacing);
        spring->SetConnectedBody(previous);
        pieces.push_back(rb);
        previous = rb;
    }
    // The closing link belongs to the right end, as the last piece has only the spring to its
    // left.
    auto* end = right->gameObject().AddComponent<SpringJoint2D>();
    end->SetFrequency(kFrequency);
    end->SetAutoConfigureDistance(false);
    end->SetDistance(kSpacing);
    end->SetConnectedBody(previous);

    // With an even count there is no exact centre: this is piece 19, at x = -0.1, and the ragdoll
    // is shifted by the same amount.
    Rigidbody2D* middle = pieces[kPieces / 2 - 1];
    std::vector<Rigidbody2D*> limbs;
    for (const Limb& l : Ragdoll()) {
        Vec2 at{middle->position().x + l.at.x, l.at.y};
        Rigidbody2D* rb = body(l.name, at, RigidbodyType2D::Dynamic);
        if (l.circle)
            rb->gameObject().AddComponent<CircleCollider2D>()->SetRadius(l.size.x);
        else
            rb->gameObject().AddComponent<BoxCollider2D>()->SetSize(l.size);
        rb->SetMass(l.mass);
        auto* hinge = rb->gameObject().AddComponent<HingeJoint2D>();
        // The anchor is in the limb's own space. For the torso, centred at (-0.1, -0.65) with its
        // hinge at (-0.1, -0.3), that gives (0, 0.35).
        hinge->SetAnchor(
            rb->transform().InverseTransformPoint(Vec3(middle->position().x + l.joint.x, l.joint.y)).xy());
        hinge->SetUseLimits(true);
        hinge->SetLimits({l.lower, l.upper});
        hinge->SetConnectedBody(l.parent < 0 ? middle : limbs[l.parent]);
        limbs.push_back(rb);
    }
}

// (b) The same bodies and joints with raw Box2D.
struct RawScene {
    // The world owns its bodies, fixtures and joints, so every b2Body pointer taken while building
    // dies with it.
    std::unique_ptr<b2World> world;
};

// Damping is set here because Box2D's own default is zero.
b2Body* RawBody(b2World& w, Vec2 at, b2BodyType type) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(at.x, at.y);
    def.angularDamping = 0.05f;
    return w.CreateBody(&def);
}

// Gives the body a chosen mass while keeping its centre and the shape's mass distribution. Call it
// after the fixtures are added: creating one with density recomputes the mass, and the scaling
// divides by that natural mass.
void SetExactMass(b2Body* b, float mass) {
    b2MassData natural;
    b->GetMassData(&natural);
    b2MassData md;
    md.mass = mass;
    md.center = natural.center;
    float c2 = b2Dot(natural.center, natural.center);
    // Box2D states inertia about the body's origin, so the part due to the centre's offset is
    // taken off, the rest scaled, and the offset part added for the new mass. A piece of radius
    // 0.05 and mass 50 ends up with 50 * 0.05 * 0.05 / 2 = 0.0625.
    md.I = (natural.I - natural.mass * c2) * (mass / natural.mass) + mass * c2;
    b->SetMassData(&md);
}

void AddCircle(b2Body* b, float r) {
    b2CircleShape s;
    s.m_radius = r;
    b2FixtureDef fd;
    fd.shape = &s;
    fd.density = 1;
    fd.friction = 0.4f;
    b->CreateFixture(&fd);
}

b2Joint* RawSpring(b2World& w, b2Body* connected, b2Body* own) {
    b2DistanceJointDef def;
    def.bodyA = connected;
    def.bodyB = own;
    def.localAnchorA.SetZero();
    def.localAnchorB.SetZero();
    def.length = kSpacing;
    def.minLength = 0;
    def.maxLength = FLT_MAX;
    // Stiffness is worked out once from the masses the bodies have now, so SetExactMass must come
    // first. Two pieces of 50 act as a reduced mass of 25, giving 25 * (2 * pi * 40)^2, about 1.58
    // million; beside a static end the full 50 counts and the value doubles. The zero is the
    // damping ratio.
    b2LinearStiffness(def.stiffness, def.damping, kFrequency, 0, connected, own);
    return w.CreateJoint(&def);
}

RawScene BuildRawScene() {
    RawScene s;
    s.world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    b2World& w = *s.world;
    b2Body* left = RawBody(w, {-kHalfSpan, 0}, b2_staticBody);
    b2Body* right = RawBody(w, {kHalfSpan, 0}, b2_staticBody);
    AddCircle(left, 0.1f);
    AddCircle(right, 0.1f);
    std::vector<b2Body*> pieces;
    b2Body* previous = left;
    for (int i = 0; i < kPieces; ++i) {
        b2Body* b = RawBody(w, {PieceX(i), 0}, b2_dynamicBody);
        AddCircle(b, kPieceRadius);
        SetExactMass(b, kPieceMass);
        RawSpring(w, previous, b);
        pieces.push_back(b);
        previous = b;
    }
    RawSpring(w, previous, right);
    b2Body* middle = pieces[kPieces / 2 - 1];
    std::vector<b2Body*> limbs;
    for (const Limb& l : Ragdoll()) {
        b2Body* b = RawBody(w, {middle->GetPosition().x + l.at.x, l.at.y}, b2_dynamicBody);
        if (l.circle) {
            AddCircle(b, l.size.x);
        } else {
            b2PolygonShape box;
            // SetAsBox takes half extents: the 0.3 by 0.6 torso passes 0.15 and 0.3.
            box.SetAsBox(l.size.x / 2, l.size.y / 2);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1;
            fd.friction = 0.4f;
            b->CreateFixture(&fd);
        }
        SetExactMass(b, l.mass);
        b2Body* parent = l.parent < 0 ? middle : limbs[l.parent];
        b2RevoluteJointDef def;
        b2Vec2 pivot(middle->GetPosition().x + l.joint.x, l.joint.y);
        def.bodyA = parent;
        def.bodyB = b;
        // Both anchors come from one world point, so the hinge starts with no error to correct.
        def.localAnchorA = parent->GetLocalPoint(pivot);
        def.localAnchorB = b->GetLocalPoint(pivot);
        // All bodies start unrotated, so the limits count from the pose as built. Box2D wants them
        // in radians.
        def.referenceAngle = 0;
        def.enableLimit = true;
        def.lowerAngle = l.lower * kDeg2Rad;
        def.upperAngle = l.upper * kDeg2Rad;
        w.CreateJoint(&def);
        limbs.push_back(b);
    }
    return s;
}

// Each repetition is one pair: the engine's scene and the raw one built side
// by side and stepped in turns, so a busy machine weighs on both alike.
constexpr int kPairs = 15;
constexpr int kTurn = 50;
// Filled by the benchmark, one entry per iteration, and read by main once all runs are over.
std::vector<interleave::PairTimes> g_pairs;

void BM_RopeRagdoll_EngineVsRaw(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = std::make_unique<Engine>();
        // Set before the scene is built, and equal to the time passed to each later frame, so that
        // one frame makes one physics step.
        Time::fixedDeltaTime = kDt;
        BuildEngineScene();
        engine->RunFrame(0);  // Start hooks and scene bookkeeping before timing
        RawScene raw = BuildRawScene();
        interleave::PairTimes pair;
        interleave::StepSideBySide(
            [&](int n) {
                for (int i = 0; i < n; ++i)
                    engine->RunFrame(kDt);
            },
            [&](int n) {
                for (int i = 0; i < n; ++i)
                    raw.world->Step(kDt, 8, 3);
            },
            kSteps, kTurn, pair);
        // Guards the comparison: the raw side makes exactly kSteps steps, so the engine must too,
        // and the RunFrame(0) above must have added none.
        if (engine->physicsSteps() != kSteps) state.SkipWithError("wrong number of physics steps");
        g_pairs.push_back(pair);
        // The reported time is both sides together, without the building; the ratio goes in its
        // own counter.
        state.SetIterationTime(pair.a + pair.b);
        state.counters["ratio"] = pair.ratio();
    }
}
BENCHMARK(BM_RopeRagdoll_EngineVsRaw)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kPairs)
    ->ReportAggregatesOnly(true);

// Both sides must hold the same bodies, shapes, joints and solver settings.
bool SameScene() {
    // The iteration counts 8 and 3 repeat those given to Step in the benchmark; change them
    // together. The temporary scene lives until Take returns.
    census::World raw = census::Take(*BuildRawScene().world, 8, 3);
    Engine engine;
    BuildEngineScene();
    // Same zero-length frame as before the timed run, so the census sees the state that the timing
    // starts from.
    engine.RunFrame(0);
    Physics2D& physics = Physics2D::Get();
    census::World game =
        census::Take(physics.world(), physics.velocityIterations, physics.positionIterations);
    const bool same = census::Compare(game, raw);
    int items = 0;
    for (const auto& [k, n] : game.items)
        items += n;
    std::printf("scene: %d bodies and joints, %s: %s\n", items, game.settings.c_str(),
                same ? "the same on both sides" : "NOT THE SAME SCENE");
    return same;
}

}  // namespace

// A mismatch ends the program with status 1 before anything is timed. The pairs can be empty when
// a filter leaves the benchmark out, and that still counts as success. The ratio is only printed
// and does not affect the exit status.
int main(int argc, char** argv) {
    if (!SameScene()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_pairs.empty()) {
        std::printf("ratio a/b: not available\n");
        return 0;
    }
    interleave::Print(interleave::Summarise(g_pairs), kSteps, 1.10);
    return 0;
}
