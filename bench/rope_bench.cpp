// A level-sized rope scene stepped (a) through the engine and the game's rope
// code (pieces refresh their edges, ropes redraw their lines) and (b) as the
// same bodies, shapes and joints in raw Box2D, doing what any game on Box2D
// must do each step too: read the poses back and keep each piece's edge
// spanning the gap to its neighbour. Prints both, the ratio a/b, and a
// stability check: a character hanging on a 5-unit rope between two nails
// for 20 s.
//
// The scene is chaotic: a shift of a millionth of a unit sends the ragdolls
// along another path and changes Box2D's own work by several per cent. Each
// side therefore steps the same few shifted copies of the scene, so that the
// ratio compares averages over paths, not the luck of one path on each side.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <array>
#include <cfloat>
#include <cmath>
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
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopePiece.h"
#include "rope/RopeTemplates.h"

#include "Interleave.h"
#include "WorldCensus.h"

namespace {

using namespace knot;

constexpr int kPiecesPerRope = 40;
constexpr float kLink = 0.2f;
constexpr float kPieceMass = 50;
constexpr float kFrequency = 40;
constexpr float kPieceRadius = 0.05f;
constexpr float kDt = 0.02f;
constexpr int kSteps = 2500;  // 50 s of game time
constexpr int kScenes = 4;    // shifted copies stepped by each side in a pair
constexpr float kShift = 1e-6f;
// How far an edge's far end may drift before it is moved, as the rope pieces do.
constexpr float kEdgeTolerance = 0.02f;

struct Limb {
    const char* name;
    Vec2 at;
    Vec2 size;  // x = radius for the head
    float mass;
    int parent;
    Vec2 joint;
    float lower, upper;
    bool circle = false;
};

// A person of 11 limbs standing with its neck at the origin.
std::vector<Limb> Person() {
    return {
        {"torso", {0, -0.35f}, {0.3f, 0.6f}, 4, -1, {}, 0, 0},
        {"head", {0, 0.15f}, {0.14f, 0}, 1.5f, 0, {0, 0}, -40, 40, true},
        {"pelvis", {0, -0.8f}, {0.28f, 0.25f}, 3, 0, {0, -0.65f}, -20, 20},
        {"upperArmL", {-0.25f, 0.1f}, {0.1f, 0.35f}, 0.8f, 0, {-0.2f, -0.05f}, -160, 160},
        {"lowerArmL", {-0.25f, 0.42f}, {0.09f, 0.35f}, 0.6f, 3, {-0.25f, 0.27f}, -120, 0},
        {"upperArmR", {0.25f, 0.1f}, {0.1f, 0.35f}, 0.8f, 0, {0.2f, -0.05f}, -160, 160},
        {"lowerArmR", {0.25f, 0.42f}, {0.09f, 0.35f}, 0.6f, 5, {0.25f, 0.27f}, 0, 120},
        {"upperLegL", {-0.08f, -1.15f}, {0.13f, 0.45f}, 1.5f, 2, {-0.08f, -0.92f}, -90, 30},
        {"lowerLegL", {-0.08f, -1.6f}, {0.11f, 0.45f}, 1.2f, 7, {-0.08f, -1.37f}, 0, 120},
        {"upperLegR", {0.08f, -1.15f}, {0.13f, 0.45f}, 1.5f, 2, {0.08f, -0.92f}, -30, 90},
        {"lowerLegR", {0.08f, -1.6f}, {0.11f, 0.45f}, 1.2f, 9, {0.08f, -1.37f}, -120, 0},
    };
}
constexpr int kHandL = 4, kHandR = 6;
const Vec2 kHandTipL{-0.25f, 0.6f}, kHandTipR{0.25f, 0.6f};

// Two characters with raised arms; each hand hangs on a rope from a nail up
// and out, 8 units from its knob (40 pieces by the count rule), so the ropes
// run from static knobs to moving bodies.
const Vec2 kNailFromKnob{5.6f, 5.71f};
const Vec2 kNecks[2] = {{-3, -4}, {3, -4}};

struct RopeEnd {
    Vec2 nail;
    int hand;
    Vec2 knob;
};
std::array<RopeEnd, 2> RopeEnds(Vec2 neck) {
    Vec2 left = neck + kHandTipL, right = neck + kHandTipR;
    return {{{left + Vec2{-kNailFromKnob.x, kNailFromKnob.y}, kHandL, left},
             {right + kNailFromKnob, kHandR, right}}};
}

// (a) Through the engine and the game's rope templates.
std::vector<Rigidbody2D*> EnginePerson(Vec2 neck) {
    std::vector<Rigidbody2D*> limbs;
    for (const Limb& l : Person()) {
        GameObject* go = GameObject::Create(l.name);
        go->transform().SetPosition(Vec3(neck + l.at));
        auto* rb = go->AddComponent<Rigidbody2D>();
        if (l.circle)
            go->AddComponent<CircleCollider2D>()->SetRadius(l.size.x);
        else
            go->AddComponent<BoxCollider2D>()->SetSize(l.size);
        rb->SetMass(l.mass);
        if (l.parent >= 0) {
            auto* hinge = go->AddComponent<HingeJoint2D>();
            hinge->SetAnchor(go->transform().InverseTransformPoint(Vec3(neck + l.joint)).xy());
            hinge->SetUseLimits(true);
            hinge->SetLimits({l.lower, l.upper});
            hinge->SetConnectedBody(limbs[static_cast<std::size_t>(l.parent)]);
        }
        limbs.push_back(rb);
    }
    return limbs;
}

void BuildEngineScene(Vec2 shift) {
    Prefab<Rope> ropePrefab = RopeTemplates::RopePrefab();
    for (Vec2 neck : kNecks) {
        std::vector<Rigidbody2D*> limbs = EnginePerson(neck + shift);
        for (const RopeEnd& end : RopeEnds(neck + shift)) {
            Connectable* nail = RopeTemplates::CreateNail(end.nail);
            Connectable* knob =
                RopeTemplates::CreateKnob(*limbs[static_cast<std::size_t>(end.hand)], end.knob);
            Rope* rope = ropePrefab.Instantiate();
            rope->CreateNewRope(nail, knob, -1, -1, -1, 0, -1, 0);
            nail->Connect(rope, {false});
            knob->Connect(rope, {false});
        }
    }
}

// (b) The same bodies, shapes and joints in raw Box2D. The engine keeps a
// rope's pieces from touching every shape of the two bodies it ties (the
// hand's own box, its knob, the nail), and only those; here each rope has a
// category bit for its owners' shapes that its pieces skip, and one of its own.
constexpr std::uint16_t OwnerBits(int rope) {
    return static_cast<std::uint16_t>(0x2 << rope);
}
constexpr std::uint16_t PieceBits(int rope) {
    return static_cast<std::uint16_t>(0x40 << rope);
}

b2Body* RawBody(b2World& w, Vec2 at, b2BodyType type, float linearDamping, float angularDamping) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(at.x, at.y);
    def.linearDamping = linearDamping;
    def.angularDamping = angularDamping;
    return w.CreateBody(&def);
}

void SetExactMass(b2Body* b, float mass) {
    b2MassData natural;
    b->GetMassData(&natural);
    b2MassData md;
    md.mass = mass;
    md.center = natural.center;
    float c2 = b2Dot(natural.center, natural.center);
    md.I = natural.mass > 0 ? (natural.I - natural.mass * c2) * (mass / natural.mass) + mass * c2 : 0;
    b->SetMassData(&md);
}

b2Fixture* AddShape(b2Body* b, const b2Shape& s, bool sensor, std::uint16_t category, std::uint16_t mask) {
    b2FixtureDef fd;
    fd.shape = &s;
    fd.density = sensor ? 0.0f : 1.0f;  // as the engine: triggers are no matter
    fd.friction = 0.4f;
    fd.isSensor = sensor;
    fd.filter.categoryBits = category;
    fd.filter.maskBits = mask;
    return b->CreateFixture(&fd);
}

void RawSpring(b2World& w, b2Body* connected, b2Vec2 connectedAnchor, b2Body* own, b2Vec2 ownAnchor) {
    b2DistanceJointDef def;
    def.bodyA = connected;
    def.bodyB = own;
    def.localAnchorA = connectedAnchor;
    def.localAnchorB = ownAnchor;
    def.length = kLink;
    def.minLength = 0;
    def.maxLength = FLT_MAX;
    b2LinearStiffness(def.stiffness, def.damping, kFrequency, 0, connected, own);
    w.CreateJoint(&def);
}

// A piece with the body its joint ties it to, whose origin its edge reaches.
struct RawPiece {
    b2Body* body;
    b2Body* previous;
    b2EdgeShape* edge;
    b2Fixture* edgeFixture;
};

struct RawScene {
    std::unique_ptr<b2World> world;
    std::vector<RawPiece> pieces;
    std::vector<b2Body*> bodies;
    struct Pose {
        float x, y, degrees;
    };
    std::vector<Pose> poses;

    // After each step, as a game must: poses for drawing, edges across the gaps.
    void Step() {
        world->Step(kDt, 8, 3);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const b2Body* b = bodies[i];
            if (!b->IsAwake()) continue;
            poses[i] = {b->GetPosition().x, b->GetPosition().y, b->GetAngle() * kRad2Deg};
        }
        for (RawPiece& p : pieces) {
            b2Vec2 local = p.body->GetLocalPoint(p.previous->GetPosition());
            if (local.LengthSquared() < 1e-8f ||
                b2DistanceSquared(local, p.edge->m_vertex2) < kEdgeTolerance * kEdgeTolerance)
                continue;
            p.edge->SetTwoSided({0, 0}, local);
            b2AABB box;
            p.edge->ComputeAABB(&box, p.body->GetTransform(), 0);
            if (!p.edgeFixture->GetAABB(0).Contains(box))
                p.body->SetTransform(p.body->GetPosition(), p.body->GetAngle());
        }
    }
};

RawScene BuildRawScene(Vec2 shift) {
    RawScene scene;
    scene.world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    b2World& w = *scene.world;
    int ropeCount = 0;
    for (Vec2 neck : kNecks) {
        neck += shift;
        std::vector<b2Body*> limbs;
        for (const Limb& l : Person()) {
            b2Body* b = RawBody(w, neck + l.at, b2_dynamicBody, 0, 0.05f);
            if (l.circle) {
                b2CircleShape c;
                c.m_radius = l.size.x;
                AddShape(b, c, false, 1, 0xFFFF);
            } else {
                b2PolygonShape box;
                box.SetAsBox(l.size.x / 2, l.size.y / 2);
                AddShape(b, box, false, 1, 0xFFFF);
            }
            SetExactMass(b, l.mass);
            if (l.parent >= 0) {
                b2Body* parent = limbs[static_cast<std::size_t>(l.parent)];
                b2Vec2 pivot(neck.x + l.joint.x, neck.y + l.joint.y);
                b2RevoluteJointDef def;
                def.bodyA = parent;
                def.bodyB = b;
                def.localAnchorA = parent->GetLocalPoint(pivot);
                def.localAnchorB = b->GetLocalPoint(pivot);
                def.enableLimit = true;
                def.lowerAngle = l.lower * kDeg2Rad;
                def.upperAngle = l.upper * kDeg2Rad;
                w.CreateJoint(&def);
            }
            limbs.push_back(b);
            scene.bodies.push_back(b);
        }
        for (const RopeEnd& end : RopeEnds(neck)) {
            const int rope = ropeCount++;
            const std::uint16_t kOwnerBits = OwnerBits(rope), kPieceBits = PieceBits(rope);
            b2Body* nail = RawBody(w, end.nail, b2_staticBody, 0, 0.05f);  // as the engine's default
            b2CircleShape touch;
            touch.m_radius = 0.3f;
            AddShape(nail, touch, true, kOwnerBits, 0xFFFF);
            b2Body* handBody = limbs[static_cast<std::size_t>(end.hand)];
            for (b2Fixture* f = handBody->GetFixtureList(); f; f = f->GetNext()) {
                b2Filter filter = f->GetFilterData();
                filter.categoryBits = kOwnerBits;
                f->SetFilterData(filter);
            }
            b2CircleShape knobTouch;
            knobTouch.m_radius = 0.3f;
            knobTouch.m_p = handBody->GetLocalPoint({end.knob.x, end.knob.y});
            AddShape(handBody, knobTouch, true, kOwnerBits, 0xFFFF);
            const int n = Rope::PieceCount(Vec2::Distance(end.nail, end.knob), kLink, 0);
            b2Body* previous = nail;
            for (int k = 1; k <= n; ++k) {
                Vec2 at =
                    end.nail + (end.knob - end.nail) * (static_cast<float>(k) / static_cast<float>(n + 1));
                b2Body* b = RawBody(w, at, b2_dynamicBody, 2, 0.05f);
                b2CircleShape c;
                c.m_radius = kPieceRadius;
                AddShape(b, c, false, kPieceBits, static_cast<std::uint16_t>(~kOwnerBits));
                b2EdgeShape edge;
                edge.SetTwoSided({0, 0}, b->GetLocalPoint(previous->GetPosition()));
                b2Fixture* edgeFixture =
                    AddShape(b, edge, false, kPieceBits, static_cast<std::uint16_t>(~kOwnerBits));
                SetExactMass(b, kPieceMass);
                RawSpring(w, previous, {0, 0}, b, {0, 0});
                scene.pieces.push_back(
                    {b, previous, static_cast<b2EdgeShape*>(edgeFixture->GetShape()), edgeFixture});
                scene.bodies.push_back(b);
                previous = b;
            }
            RawSpring(w, previous, {0, 0}, handBody, knobTouch.m_p);
        }
    }
    scene.poses.resize(scene.bodies.size());
    return scene;
}

Vec2 Shift(int scene) {
    return {0, static_cast<float>(scene) * kShift};
}

// Each repetition is one pair: every shifted copy built on both sides and
// stepped side by side in turns; building and tearing down are not timed.
constexpr int kPairs = 11;
constexpr int kTurn = 50;
std::vector<interleave::PairTimes> g_pairs;

void BM_Ropes_EngineVsRaw(benchmark::State& state) {
    for (auto _ : state) {
        interleave::PairTimes pair;
        for (int scene = 0; scene < kScenes; ++scene) {
            auto engine = std::make_unique<Engine>();
            Time::fixedDeltaTime = kDt;
            BuildEngineScene(Shift(scene));
            engine->RunFrame(0);
            RawScene raw = BuildRawScene(Shift(scene));
            interleave::StepSideBySide(
                [&](int n) {
                    for (int i = 0; i < n; ++i)
                        engine->RunFrame(kDt);
                },
                [&](int n) {
                    for (int i = 0; i < n; ++i)
                        raw.Step();
                },
                kSteps, kTurn, pair);
            if (engine->physicsSteps() != kSteps) state.SkipWithError("wrong number of physics steps");
        }
        g_pairs.push_back(pair);
        state.SetIterationTime(pair.a + pair.b);
        state.counters["ratio"] = pair.ratio();
    }
}
BENCHMARK(BM_Ropes_EngineVsRaw)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kPairs)
    ->ReportAggregatesOnly(true);

// Both sides must hold the same bodies, shapes, joints and solver settings,
// or the ratio means nothing.
bool SameScene() {
    census::World raw = census::Take(*BuildRawScene({}).world, 8, 3);
    Engine engine;
    BuildEngineScene({});
    engine.RunFrame(0);
    Physics2D& physics = Physics2D::Get();
    census::World game =
        census::Take(physics.world(), physics.velocityIterations, physics.positionIterations);
    const RopeEnd end = RopeEnds(kNecks[0])[0];
    const int pieces = Rope::PieceCount(Vec2::Distance(end.nail, end.knob), kLink, 0);
    const bool same = census::Compare(game, raw) && pieces == kPiecesPerRope;
    int items = 0;
    for (const auto& [k, n] : game.items)
        items += n;
    std::printf("scene: ropes of %d pieces; %d bodies and joints, %s: %s\n", pieces, items,
                game.settings.c_str(), same ? "the same on both sides" : "NOT THE SCENE MEANT");
    return same;
}

// 20 s with a character hanging by one hand from the middle of a 5-unit rope
// between two nails: every body stays finite and no link stretches past 25 %.
bool StabilityCheck() {
    Engine engine;
    Time::fixedDeltaTime = kDt;
    Connectable* left = RopeTemplates::CreateNail({-2.5f, 2});
    Connectable* right = RopeTemplates::CreateNail({2.5f, 2});
    Rope* rope = RopeTemplates::RopePrefab().Instantiate();
    rope->CreateNewRope(left, right, -1, -1, -1, 0, -1, 0);
    left->Connect(rope, {false});
    right->Connect(rope, {false});
    RopePiece* middle = rope->ropePieces[rope->ropePieces.size() / 2].get();
    Vec2 grip = middle->transform().position().xy();
    std::vector<Rigidbody2D*> limbs = EnginePerson(grip - kHandTipL);
    auto* hold = limbs[kHandL]->gameObject().AddComponent<HingeJoint2D>();
    hold->SetAnchor(limbs[kHandL]->transform().InverseTransformPoint(Vec3(grip)).xy());
    hold->SetConnectedBody(middle->Rigid.get());

    float worst = 0;
    bool finite = true;
    for (int step = 0; step < 1000; ++step) {
        engine.RunFrame(kDt);
        std::vector<Vec2> chain{left->position()};
        for (auto& p : rope->ropePieces)
            chain.push_back(p->transform().position().xy());
        chain.push_back(right->position());
        for (std::size_t i = 1; i < chain.size(); ++i)
            worst = std::max(worst, Vec2::Distance(chain[i - 1], chain[i]) / kLink - 1);
        for (Rigidbody2D* rb : limbs) {
            Vec2 at = rb->position(), v = rb->velocity();
            finite = finite && std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(v.x) &&
                     std::isfinite(v.y);
        }
        for (Vec2 at : chain)
            finite = finite && std::isfinite(at.x) && std::isfinite(at.y);
    }
    std::printf(
        "stability: 20 s, %zu pieces, character of %zu limbs: %s, worst link stretch %.1f %% (limit 25 %%): "
        "%s\n",
        rope->ropePieces.size(), limbs.size(), finite ? "no NaN" : "NaN found", worst * 100,
        finite && worst <= 0.25f ? "PASS" : "FAIL");
    return finite && worst <= 0.25f;
}

}  // namespace

int main(int argc, char** argv) {
    if (!SameScene()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_pairs.empty())
        std::printf("ratio a/b: not available\n");
    else
        interleave::Print(interleave::Summarise(g_pairs), static_cast<double>(kScenes) * kSteps, 1.20);
    return StabilityCheck() ? 0 : 1;
}
