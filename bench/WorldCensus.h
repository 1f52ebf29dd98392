// What a Box2D world holds, body by body, shape by shape and joint by joint,
// so that an engine-against-raw bench can show both sides step the same
// scene: the same kinds of shapes with the same sizes and materials, the
// same joints with the same settings, the same solver and world flags.
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace census {

inline std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", static_cast<double>(v));
    return buf;
}

inline const char* ShapeName(b2Shape::Type t) {
    switch (t) {
        case b2Shape::e_circle:
            return "circle";
        case b2Shape::e_edge:
            return "edge";
        case b2Shape::e_polygon:
            return "polygon";
        case b2Shape::e_chain:
            return "chain";
        default:
            return "?";
    }
}

inline std::string Shape(const b2Fixture& f) {
    const b2Shape* s = f.GetShape();
    std::string d = std::string(ShapeName(s->GetType())) + " r=" + Num(s->m_radius);
    if (s->GetType() == b2Shape::e_edge)
        d += static_cast<const b2EdgeShape*>(s)->m_oneSided ? " one-sided" : " two-sided";
    if (s->GetType() == b2Shape::e_polygon)
        d += " n=" + std::to_string(static_cast<const b2PolygonShape*>(s)->m_count);
    if (s->GetType() == b2Shape::e_chain)
        d += " n=" + std::to_string(static_cast<const b2ChainShape*>(s)->m_count);
    d += " density=" + Num(f.GetDensity()) + " friction=" + Num(f.GetFriction()) +
         " restitution=" + Num(f.GetRestitution()) + (f.IsSensor() ? " sensor" : "");
    return d;
}

inline std::string Body(const b2Body& b) {
    const char* type = b.GetType() == b2_dynamicBody  ? "dynamic"
                       : b.GetType() == b2_staticBody ? "static"
                                                      : "kinematic";
    std::string d = std::string("body ") + type + " mass=" + Num(b.GetMass()) + " I=" + Num(b.GetInertia()) +
                    " linDamp=" + Num(b.GetLinearDamping()) + " angDamp=" + Num(b.GetAngularDamping()) +
                    " gravity=" + Num(b.GetGravityScale()) + (b.IsBullet() ? " bullet" : "") +
                    (b.IsSleepingAllowed() ? "" : " never-sleeps") +
                    (b.IsFixedRotation() ? " fixed-rotation" : "") + (b.IsAwake() ? "" : " asleep") +
                    (b.IsEnabled() ? "" : " disabled") + " shapes:";
    std::vector<std::string> shapes;
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext())
        shapes.push_back(Shape(*f));
    std::sort(shapes.begin(), shapes.end());
    for (const std::string& s : shapes)
        d += " [" + s + "]";
    return d;
}

inline std::string Joint(b2Joint& j) {
    std::string d;
    switch (j.GetType()) {
        case e_distanceJoint: {
            auto& k = static_cast<b2DistanceJoint&>(j);
            d = "distance length=" + Num(k.GetLength()) + " min=" + Num(k.GetMinLength()) +
                " max=" + Num(std::min(k.GetMaxLength(), 1e9f)) + " stiffness=" + Num(k.GetStiffness()) +
                " damping=" + Num(k.GetDamping());
            break;
        }
        case e_revoluteJoint: {
            auto& k = static_cast<b2RevoluteJoint&>(j);
            d = "revolute limit=" + std::string(k.IsLimitEnabled() ? "on" : "off");
            if (k.IsLimitEnabled()) d += " " + Num(k.GetLowerLimit()) + ".." + Num(k.GetUpperLimit());
            d += " ref=" + Num(k.GetReferenceAngle()) + (k.IsMotorEnabled() ? " motor" : "");
            break;
        }
        default:
            d = "joint type " + std::to_string(static_cast<int>(j.GetType()));
    }
    // The bodies' kinds tell a spring to a nail from one between pieces.
    auto kind = [](const b2Body* b) { return b->GetType() == b2_dynamicBody ? "dyn" : "static"; };
    d += std::string(" ") + kind(j.GetBodyA()) + "-" + kind(j.GetBodyB()) +
         (j.GetCollideConnected() ? " collide" : "");
    return d;
}

struct World {
    std::string settings;
    std::map<std::string, int> items;  // description -> how many
};

// `velocityIterations` and `positionIterations` are what the side passes to Step.
inline World Take(b2World& w, int velocityIterations, int positionIterations) {
    World out;
    b2Vec2 g = w.GetGravity();
    out.settings = "gravity " + Num(g.x) + "," + Num(g.y) + " iterations " +
                   std::to_string(velocityIterations) + "/" + std::to_string(positionIterations) +
                   (w.GetAllowSleeping() ? " sleeping" : "") + (w.GetWarmStarting() ? " warm-start" : "") +
                   (w.GetContinuousPhysics() ? " continuous" : "") +
                   (w.GetSubStepping() ? " sub-stepping" : "");
    // A static body without shapes (the engine's anchor for joints to the
    // world) is never stepped nor touched: it costs neither side anything.
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() != b2_staticBody || b->GetFixtureList()) ++out.items[Body(*b)];
    for (b2Joint* j = w.GetJointList(); j; j = j->GetNext())
        ++out.items[Joint(*j)];
    return out;
}

// Prints what differs between the two worlds; true when nothing does.
inline bool Compare(const World& engine, const World& raw) {
    bool same = engine.settings == raw.settings;
    if (!same)
        std::printf("  settings differ:\n    engine: %s\n    raw:    %s\n", engine.settings.c_str(),
                    raw.settings.c_str());
    std::map<std::string, int> all = engine.items;
    for (const auto& [k, n] : raw.items)
        all.emplace(k, 0);
    for (const auto& [k, n] : all) {
        auto a = engine.items.find(k), b = raw.items.find(k);
        int na = a == engine.items.end() ? 0 : a->second, nb = b == raw.items.end() ? 0 : b->second;
        if (na == nb) continue;
        same = false;
        std::printf("  engine %d, raw %d: %s\n", na, nb, k.c_str());
    }
    return same;
}

}  // namespace census
