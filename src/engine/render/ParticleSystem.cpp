/*
 * Spawns, moves, ages and draws particles held in one vector. Update passes the frame's time to
 * Advance, which moves and removes the existing particles before calling Emit for bursts and for
 * the steady rate. Ending takes two stages: emitting_ goes false first, while playing_ holds until
 * no particles remain. Positions are stored in world or local space according to worldSpace, so
 * Emit, bounds and Draw must all agree on that flag.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"

namespace knot {

float Range::Pick() const {
    // Equal ends return without drawing a random number, and ends given in reverse order are
    // swapped.
    return min == max ? min : Random::Range(std::min(min, max), std::max(min, max));
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    Stop(true);
}

void ParticleSystem::Play() {
    // A call while still emitting keeps the clock and the fractional debt, so the steady flow is
    // not disturbed.
    if (!playing_ || !emitting_) {
        time_ = 0;
        emitDebt_ = 0;
    }
    playing_ = emitting_ = true;
    // Bursts at time 0 belong to the moment of play, not the next frame.
    for (const Burst& b : bursts)
        if (b.time <= 0) Emit(QualitySettings::ScaleCount(b.count));
    if (prewarm && loop) {
        constexpr float kStep = 1.0f / 30;
        // Simulates about one duration in small fixed steps, so a looping system already has
        // particles of mixed ages when first seen.
        for (float t = 0; t < duration; t += kStep)
            Advance(kStep);
    }
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
    // Particles still alive keep playing_ set; Advance drops it once the last one expires.
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Whatever exceeds the free room is dropped, not queued: with 95 of 100 particles alive, a
    // request for 20 adds 5.
    count = std::min(count, maxParticles - particleCount());
    if (count <= 0) return;
    const Transform& t = transform();
    // Local particles start around zero because Draw and bounds apply the transform later; adding
    // it here as well would count it twice.
    const Vec2 origin = worldSpace ? t.position().xy() : Vec2{};
    const float baseAngle = (worldSpace ? t.rotationZ() : 0) + shapeRotation;
    const Vec2 across{std::cos(baseAngle * kDeg2Rad), std::sin(baseAngle * kDeg2Rad)};
    const float edge = shapeWidth * (worldSpace ? std::fabs(t.lossyScale().x) : 1);
    for (int i = 0; i < count; ++i) {
        float angle = (baseAngle + Random::Range(-shapeAngle, shapeAngle)) * kDeg2Rad;
        Vec2 dir{-std::sin(angle), std::cos(angle)};  // up, turned counter-clockwise
        Particle p;
        p.position = origin + dir * shapeRadius;
        if (edge > 0) p.position += across * Random::Range(-edge * 0.5f, edge * 0.5f);
        p.velocity = dir * startSpeed.Pick();
        p.age = 0;
        // The floor keeps the division of age by lifetime in Draw finite.
        p.lifetime = std::max(startLifetime.Pick(), 1e-4f);
        p.size = startSize.Pick();
        p.color = Color::Lerp(startColor, startColorMax, Random::value());
        particles_.push_back(p);
    }
}

void ParticleSystem::Update() {
    Advance(static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime));
}

void ParticleSystem::Advance(float dt) {
    if (dt <= 0) return;
    const Vec2 g = RenderSettings::gravity * gravityModifier;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // Removal comes before emission, so expired particles free their room under maxParticles, and
    // new ones are first moved and aged in the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        float before = time_;
        time_ += dt;
        float cycle = std::max(duration, 1e-3f);
        // Bursts whose moment fell inside this frame, across cycle wraps when looping.
        for (const Burst& b : bursts) {
            if (b.time <= 0 && before == 0) continue;  // emitted by Play
            // Starts at the cycle holding the previous time and walks to the current one. With a
            // cycle of 2, a step from 1.9 to 2.1 and a burst at 0.05, start 0 gives 0.05, already
            // past, and start 2 gives 2.05, which fires.
            for (float start = std::floor(before / cycle) * cycle; start <= time_; start += cycle) {
                float at = start + b.time;
                // The start of the interval is excluded and its end included, so a burst landing
                // exactly on a step's edge fires in one step, not in both.
                if (at > before && at <= time_ && (loop || at <= cycle))
                    Emit(QualitySettings::ScaleCount(b.count));
                if (!loop) break;
            }
        }
        emitDebt_ += std::max(emissionRate, 0.0f) * QualitySettings::current().particleFactor * dt;
        int due = static_cast<int>(emitDebt_);
        // Keeps the fraction for later steps: at 2.5 particles a step, the first emits 2 and
        // carries 0.5, the second emits 3.
        emitDebt_ -= static_cast<float>(due);
        Emit(due);
        if (!loop && time_ >= duration) emitting_ = false;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Bounds ParticleSystem::bounds() const {
    if (particles_.empty()) return {transform().position(), {}};
    Affine2 m = worldSpace ? Affine2{} : transform().localToWorld();
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Particle& p : particles_) {
        Vec3 w = m.Apply(Vec3{p.position.x, p.position.y, 0});
        float r = p.size * 0.5f;
        lo = {std::min(lo.x, w.x - r), std::min(lo.y, w.y - r)};
        hi = {std::max(hi.x, w.x + r), std::max(hi.y, w.y + r)};
    }
    return {Vec3{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, transform().position().z},
            Vec3{(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0}};
}

void ParticleSystem::Draw(RenderContext& ctx) {
    if (particles_.empty()) return;
    const Affine2 m = worldSpace ? ctx.worldToPixel : ctx.worldToPixel * transform().localToWorld();
    // The square root of the determinant is one scale with the same effect on area: factors of 4
    // and 1 give 2, so particles stay round under uneven scaling.
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    constexpr float kPi = std::numbers::pi_v<float>;
    for (const Particle& p : particles_) {
        float t = p.age / p.lifetime;
        float radius = p.size * 0.5f * Mathf::Lerp(1, endSizeFactor, t) * scale;
        if (radius <= 0.05f) continue;
        Color c = p.color;
        c.a *= Mathf::Lerp(1, endAlphaFactor, t);
        Vec3 centre = m.Apply(Vec3{p.position.x, p.position.y, 0});
        if (velocityStretch > 0) {
            // The tail lies where the particle would have been velocityStretch seconds ago at its
            // present velocity.
            const Vec3 tail3 = m.Apply(Vec3{p.position.x - p.velocity.x * velocityStretch,
                                            p.position.y - p.velocity.y * velocityStretch, 0});
            const Vec2 streak[2] = {{tail3.x, tail3.y}, {centre.x, centre.y}};
            const float widths[2] = {radius * 0.6f, radius * 2};
            // Keeps the particle's own colour at zero alpha, so the streak fades out without
            // shifting in hue.
            const Color tailColor{c.r, c.g, c.b, 0};
            const Color colors[2] = {ctx.Lit(tailColor), ctx.Lit(c)};
            ctx.list.Stroke(streak, widths, colors, false, 2);
            continue;
        }
        // Small particles still get six sides, and the doubled tolerance allows coarser circles
        // than lines get for their caps.
        int n = std::max(6, ArcSegments(radius, 2 * kPi, ctx.tolerance * 2));
        circle_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
            circle_[static_cast<std::size_t>(i)] = {centre.x + std::cos(a) * radius,
                                                    centre.y + std::sin(a) * radius};
        }
        ctx.list.FillConvex(circle_, ctx.Lit(c));
    }
}

}  // namespace knot
