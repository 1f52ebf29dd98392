/*
 * Builds a shape's outline in the box's local space, trims it to the filled part and hands it to
 * the draw list in pixels. Outline writes the whole shape into local_; Populate copies that to
 * shown_, cuts the copy or rebuilds it as a pie, and converts it into pixels_ for the fill and the
 * stroke. The box comes from the rect the last layout stored, so layout has to run before drawing.
 */
#include "engine/gui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/gui/RectTransform.h"
#include "engine/render/Renderer.h"

namespace knot {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Keeps the part of a convex polygon where dot(p, n) <= limit.
void CutHalfPlane(std::vector<Vec2>& poly, Vec2 n, float limit) {
    std::vector<Vec2> out;
    for (std::size_t i = 0, k = poly.size(); i < k; ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % k];
        float da = limit - Vec2::Dot(a, n), db = limit - Vec2::Dot(b, n);
        if (da >= 0) out.push_back(a);
        // One distance is negative and the other is not, so the divisor can't be zero. With a at x
        // = 0, b at x = 10 and a limit of 4, da is 4 and db is -6: the new point lies 0.4 along,
        // at x = 4.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    poly.swap(out);
}

// Where a ray from `c` (inside the convex polygon) leaves it.
Vec2 RayExit(const std::vector<Vec2>& poly, Vec2 c, Vec2 dir) {
    float best = 0;
    for (std::size_t i = 0, k = poly.size(); i < k; ++i) {
        Vec2 a = poly[i] - c, e = poly[(i + 1) % k] - poly[i];
        float den = dir.x * e.y - dir.y * e.x;
        if (std::fabs(den) < 1e-9f) continue;
        float t = (a.x * e.y - a.y * e.x) / den;
        float s = (a.x * dir.y - a.y * dir.x) / den;
        // The slack on s keeps a ray through a corner from slipping between two edges. The
        // farthest hit wins, and with no hit the result is `c` itself.
        if (t >= 0 && s >= -1e-4f && s <= 1 + 1e-4f) best = std::max(best, t);
    }
    return c + dir * best;
}

}  // namespace

void Image::Outline(float pixelsPerUnit, float tolerance, std::vector<Vec2>& out) const {
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->laidOutRect() : Rect{-50, -50, 100, 100};
    if (sprite.shape == SpriteShape::Polygon) {
        out.clear();
        Bounds b = sprite.bounds();
        Vec2 size{b.extents.x * 2, b.extents.y * 2};
        if (size.x <= 0 || size.y <= 0) return;
        Vec2 k{r.width / size.x, r.height / size.y};
        // The smaller scale fits both axes: 50 by 50 points in a 200 by 100 box scale by 2 instead
        // of 4 and 2.
        if (preserveAspect) k.x = k.y = std::min(k.x, k.y);
        Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        for (Vec2 p : sprite.points)
            out.push_back(centre + Vec2{(p.x - b.center.x) * k.x, (p.y - b.center.y) * k.y});
        return;
    }
    Sprite s = sprite;
    s.size = {r.width, r.height};
    // The rect starts at minus pivot times size, so this recovers the pivot: x = -50 with width
    // 200 gives 0.25. A zero size would divide by zero, hence the middle.
    s.pivot = {r.width != 0 ? -r.x / r.width : 0.5f, r.height != 0 ? -r.y / r.height : 0.5f};
    SpriteOutline(s, pixelsPerUnit, tolerance, out);
}

void Image::Populate(GuiDrawContext& ctx) {
    const Affine2& m = ctx.localToPixel;
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    Outline(std::max(sx, sy), ctx.tolerance, local_);
    if (local_.size() < 3) return;
    const bool convex = sprite.shape != SpriteShape::Polygon;
    const Color fill = DrawColor(ctx);

    shown_ = local_;
    bool cut = false;
    if (type == Type::Filled) {
        float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        // A full amount counts as uncut, so the shape keeps its outline.
        if (amount < 1) {
            cut = true;
            const RectTransform* rt = rectTransform();
            Rect r = rt ? rt->laidOutRect() : Rect{};
            if (fillMethod == FillMethod::Horizontal) {
                // x >= limit is passed as -x <= -limit: a box from -50, 100 wide, at 0.25 keeps x
                // from 25 up.
                if (fillOrigin == Right)
                    CutHalfPlane(shown_, {-1, 0}, -(r.xMax() - amount * r.width));
                else
                    CutHalfPlane(shown_, {1, 0}, r.x + amount * r.width);
            } else if (fillMethod == FillMethod::Vertical) {
                if (fillOrigin == Top)
                    CutHalfPlane(shown_, {0, -1}, -(r.yMax() - amount * r.height));
                else
                    CutHalfPlane(shown_, {0, 1}, r.y + amount * r.height);
            } else {
                // A pie from the centre: star-shaped, so the outline points
                // inside the sweep, in sweep order, close it.
                Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
                const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
                float start = starts[std::clamp(fillOrigin, 0, 3)];
                float dir = fillClockwise ? -1.0f : 1.0f;
                float sweep = amount * 2 * kPi;
                // Angle travelled from the start in the sweep's direction. The signed difference
                // can reach -2 pi, so adding 4 pi keeps fmod's input positive. Clockwise from the
                // top, a point on the right gives pi / 2.
                auto progress = [&](Vec2 p) {
                    float a = std::atan2(p.y - c.y, p.x - c.x);
                    float d = std::fmod(dir * (a - start) + 4 * kPi, 2 * kPi);
                    return d;
                };
                std::vector<std::pair<float, Vec2>> inside;
                for (Vec2 p : local_) {
                    float d = progress(p);
                    // Points on the two end rays are left out, because RayExit supplies those
                    // ends.
                    if (d > 1e-5f && d < sweep) inside.push_back({d, p});
                }
                std::sort(inside.begin(), inside.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                shown_.clear();
                shown_.push_back(c);
                shown_.push_back(RayExit(local_, c, {std::cos(start), std::sin(start)}));
                for (auto& [d, p] : inside)
                    shown_.push_back(p);
                float end = start + dir * sweep;
                shown_.push_back(RayExit(local_, c, {std::cos(end), std::sin(end)}));
            }
        }
    }
    if (shown_.size() < 3) return;
    pixels_.resize(shown_.size());
    for (std::size_t i = 0; i < shown_.size(); ++i)
        pixels_[i] = ctx.ToPixel(shown_[i]);
    // A pie wider than half a turn is concave at the centre, so pies take the general fill; a
    // straight cut leaves a convex shape convex.
    if (convex && !(cut && fillMethod == FillMethod::Radial360))
        ctx.list.FillConvex(pixels_, fill);
    else
        ctx.list.FillPolygon(pixels_, fill);
    if (sprite.outlineWidth > 0 && !cut) {
        Color line = sprite.outlineColor;
        line.a *= fill.a;
        line.r *= tint().r;
        line.g *= tint().g;
        line.b *= tint().b;
        float width = sprite.outlineWidth * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        ctx.list.Stroke(pixels_, width, line, true);
    }
}

}  // namespace knot
