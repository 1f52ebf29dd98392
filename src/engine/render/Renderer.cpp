/*
 * Keeps the registry of enabled renderers and turns sprite shapes into outlines. Enabling lists a
 * renderer and numbers it, and disabling or destroying takes it out, so the list holds no dead
 * pointers. Outlines are built in the sprite's local space with just enough points for their size
 * on screen, then mapped to pixels point by point.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/StaticReset.h"

namespace knot {
namespace {
StaticReset resetRenderers([] { Renderer::ResetRegistry(); });
}  // namespace

void Renderer::ResetRegistry() {
    enabled_.clear();
    nextOrder_ = 0;
}

// A component torn down without OnDisable (an engine shutting down mid-hook) must not stay listed.
Renderer::~Renderer() {
    std::erase(enabled_, this);
}

void Renderer::OnEnable() {
    // Each enabling takes a new number, so a renderer switched off and on again draws after the
    // others with the same order and depth.
    enableOrder_ = nextOrder_++;
    enabled_.push_back(this);
}

void Renderer::OnDisable() {
    std::erase(enabled_, this);
}

Bounds TransformBounds(const Affine2& m, const Bounds& local) {
    Vec3 c = m.Apply(local.center);
    // Absolute values add up the reach of both axes whichever way they point. A quarter turn (a =
    // 0, b = 1, c = -1, d = 0) makes extents of 2 by 1 into 1 by 2.
    float ex = std::fabs(m.a) * local.extents.x + std::fabs(m.c) * local.extents.y;
    float ey = std::fabs(m.b) * local.extents.x + std::fabs(m.d) * local.extents.y;
    return {c, {ex, ey, 0}};
}

void SpriteOutline(const Sprite& sprite, float pixelsPerUnit, float tolerance, std::vector<Vec2>& out) {
    out.clear();
    const Bounds b = sprite.bounds();
    const Vec2 c{b.center.x, b.center.y};
    const Vec2 half{b.extents.x, b.extents.y};
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (sprite.shape) {
        case SpriteShape::Box:
            out = {c + Vec2{-half.x, -half.y}, c + Vec2{half.x, -half.y}, c + Vec2{half.x, half.y},
                   c + Vec2{-half.x, half.y}};
            break;
        case SpriteShape::Circle: {
            float r = std::max(half.x, half.y);
            // The larger half-extent sets the point count, so an ellipse is fine enough along its
            // long axis; tiny circles still get 8 points.
            int n = std::max(8, ArcSegments(r * pixelsPerUnit, 2 * kPi, tolerance));
            // Stops short of n, since the point at a full turn would repeat the first.
            for (int i = 0; i < n; ++i) {
                float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
                out.push_back(c + Vec2{std::cos(t) * half.x, std::sin(t) * half.y});
            }
            break;
        }
        case SpriteShape::RoundedBox:
        case SpriteShape::Capsule: {
            float r = sprite.shape == SpriteShape::Capsule
                          ? std::min(half.x, half.y)
                          : std::clamp(sprite.cornerRadius, 0.0f, std::min(half.x, half.y));
            // With no radius n is 0, and each corner gives a single point: a plain box.
            int n = r > 0 ? ArcSegments(r * pixelsPerUnit, kPi / 2, tolerance) : 0;
            const Vec2 corners[4] = {{half.x - r, half.y - r},
                                     {-(half.x - r), half.y - r},
                                     {-(half.x - r), -(half.y - r)},
                                     {half.x - r, -(half.y - r)}};
            for (int q = 0; q < 4; ++q) {
                for (int i = 0; i <= n; ++i) {
                    // Skip an arc end that meets the next arc's start at the same point.
                    float t =
                        (static_cast<float>(q) + (n ? static_cast<float>(i) / static_cast<float>(n) : 0)) *
                        kPi / 2;
                    Vec2 p = c + corners[q] + Vec2{std::cos(t), std::sin(t)} * r;
                    if (!out.empty() && (p - out.back()).sqrMagnitude() < 1e-12f) continue;
                    out.push_back(p);
                }
            }
            // The last arc ends at a full turn, where the first began. With half-extents 2 by 1, a
            // capsule starts and ends at (2, 0) from its centre, so the closing copy goes.
            if (out.size() > 1 && (out.front() - out.back()).sqrMagnitude() < 1e-12f) out.pop_back();
            break;
        }
        case SpriteShape::Polygon:
            out = sprite.points;
            break;
    }
}

void SpriteOutlineInPixels(const Sprite& sprite, const Affine2& toPixel, float tolerance,
                           std::vector<Vec2>& local, std::vector<Vec2>& pixels) {
    // The lengths of the transformed x and y axes are the pixels per local unit along each,
    // whatever the rotation. With 100 and 150, the outline is cut for 150.
    float sx = std::sqrt(toPixel.a * toPixel.a + toPixel.b * toPixel.b);
    float sy = std::sqrt(toPixel.c * toPixel.c + toPixel.d * toPixel.d);
    SpriteOutline(sprite, std::max(sx, sy), tolerance, local);
    pixels.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
        Vec3 p = toPixel.Apply(Vec3{local[i].x, local[i].y, 0});
        pixels[i] = {p.x, p.y};
    }
}

}  // namespace knot
