#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace knot {
namespace {

constexpr int kSubBits = 8;
constexpr std::int64_t kSub = 1 << kSubBits;
// Keeps fixed-point products inside 64 bits for vertices far off screen.
constexpr float kCoordLimit = 1 << 20;

struct FixedPoint {
    std::int64_t x, y;
};

FixedPoint ToFixed(const DrawVertex& v) {
    auto fix = [](float f) {
        f = std::clamp(std::isfinite(f) ? f : 0.0f, -kCoordLimit, kCoordLimit);
        return static_cast<std::int64_t>(std::lround(f * static_cast<float>(kSub)));
    };
    return {fix(v.x), fix(v.y)};
}

std::int64_t Edge(FixedPoint a, FixedPoint b, FixedPoint p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// An edge owns the pixel centres lying exactly on it when it runs up, or
// right along a horizontal; its neighbour walks the same edge the other way.
bool OwnsEdge(FixedPoint a, FixedPoint b) {
    std::int64_t dy = b.y - a.y, dx = b.x - a.x;
    return dy < 0 || (dy == 0 && dx > 0);
}

// Bilinear, clamped at the edges: text drawn one texel per pixel comes out
// exact, and a scaled one stays smooth.
Color Sample(const Bitmap& t, float u, float v) {
    if (t.empty()) return Color::White();
    float fx = u * static_cast<float>(t.width()) - 0.5f, fy = v * static_cast<float>(t.height()) - 0.5f;
    if (!std::isfinite(fx) || !std::isfinite(fy)) return Color::Clear();
    float flx = std::floor(fx), fly = std::floor(fy);
    float tx = fx - flx, ty = fy - fly;
    int x0 = std::clamp(static_cast<int>(flx), 0, t.width() - 1),
        y0 = std::clamp(static_cast<int>(fly), 0, t.height() - 1);
    int x1 = std::clamp(static_cast<int>(flx) + 1, 0, t.width() - 1),
        y1 = std::clamp(static_cast<int>(fly) + 1, 0, t.height() - 1);
    auto texel = [&](int x, int y) {
        Color32 c = t.At(x, y);
        return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    };
    Color top = Color::Lerp(texel(x0, y0), texel(x1, y0), tx);
    Color bottom = Color::Lerp(texel(x0, y1), texel(x1, y1), tx);
    return Color::Lerp(top, bottom, ty);
}

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Bitmap SoftwareRenderer::Render(const DrawList& list) {
    width_ = std::max(list.width, 0);
    height_ = std::max(list.height, 0);
    const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    color_.resize(pixels * 4);
    mask_.assign(pixels, 0.0f);
    const Color bg = list.clearColor;
    for (std::size_t i = 0; i < pixels; ++i) {
        color_[i * 4] = bg.r;
        color_[i * 4 + 1] = bg.g;
        color_[i * 4 + 2] = bg.b;
        color_[i * 4 + 3] = bg.a;
    }
    const int vertexCount = static_cast<int>(list.vertices.size());
    for (const DrawCommand& cmd : list.commands) {
        int end = std::min(cmd.firstIndex + cmd.indexCount, static_cast<int>(list.indices.size()));
        for (int i = cmd.firstIndex; i + 2 < end; i += 3) {
            int ia = list.indices[i], ib = list.indices[i + 1], ic = list.indices[i + 2];
            if (ia < 0 || ib < 0 || ic < 0 || ia >= vertexCount || ib >= vertexCount || ic >= vertexCount)
                continue;
            Triangle(list.vertices[ia], list.vertices[ib], list.vertices[ic], cmd);
        }
    }
    Bitmap out(width_, height_);
    std::uint8_t* dst = out.data();
    for (std::size_t i = 0; i < pixels * 4; ++i)
        dst[i] = ToByte(color_[i]);
    return out;
}

void SoftwareRenderer::Triangle(const DrawVertex& va, const DrawVertex& vb, const DrawVertex& vc,
                                const DrawCommand& cmd) {
    const DrawVertex* v[3] = {&va, &vb, &vc};
    FixedPoint p[3] = {ToFixed(va), ToFixed(vb), ToFixed(vc)};
    std::int64_t area = Edge(p[0], p[1], p[2]);
    if (area == 0) return;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(v[1], v[2]);
        area = -area;
    }
    std::int64_t minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    std::int64_t minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    // Pixels whose centres (x + 0.5) can lie inside.
    int x0 = static_cast<int>(std::max<std::int64_t>(0, (minX - kSub / 2 + kSub - 1) >> kSubBits));
    int x1 = static_cast<int>(std::min<std::int64_t>(width_ - 1, (maxX - kSub / 2) >> kSubBits));
    int y0 = static_cast<int>(std::max<std::int64_t>(0, (minY - kSub / 2 + kSub - 1) >> kSubBits));
    int y1 = static_cast<int>(std::min<std::int64_t>(height_ - 1, (maxY - kSub / 2) >> kSubBits));
    if (x0 > x1 || y0 > y1) return;

    // Edge k is opposite vertex k, so its value weighs vertex k's colour.
    const FixedPoint ea[3] = {p[1], p[2], p[0]}, eb[3] = {p[2], p[0], p[1]};
    std::int64_t stepX[3], stepY[3], rowStart[3], bias[3];
    FixedPoint start{(static_cast<std::int64_t>(x0) << kSubBits) + kSub / 2,
                     (static_cast<std::int64_t>(y0) << kSubBits) + kSub / 2};
    for (int k = 0; k < 3; ++k) {
        stepX[k] = -(eb[k].y - ea[k].y) * kSub;
        stepY[k] = (eb[k].x - ea[k].x) * kSub;
        rowStart[k] = Edge(ea[k], eb[k], start);
        bias[k] = OwnsEdge(ea[k], eb[k]) ? 0 : -1;
    }
    const Color c0 = v[0]->color, c1 = v[1]->color, c2 = v[2]->color;
    const Bitmap* texture = cmd.texture ? &cmd.texture->pixels : nullptr;
    const bool flat = c0 == c1 && c1 == c2 && !texture;
    const float inv = 1.0f / static_cast<float>(area);
    const bool toMask = cmd.toMask;
    const MaskInteraction mode = cmd.mask;

    for (int y = y0; y <= y1; ++y) {
        std::int64_t e0 = rowStart[0], e1 = rowStart[1], e2 = rowStart[2];
        for (int x = x0; x <= x1; ++x) {
            if ((e0 + bias[0]) >= 0 && (e1 + bias[1]) >= 0 && (e2 + bias[2]) >= 0) {
                Color c = c0;
                if (!flat) {
                    float w0 = static_cast<float>(e0) * inv, w1 = static_cast<float>(e1) * inv;
                    float w2 = 1.0f - w0 - w1;
                    c = {c0.r * w0 + c1.r * w1 + c2.r * w2, c0.g * w0 + c1.g * w1 + c2.g * w2,
                         c0.b * w0 + c1.b * w1 + c2.b * w2, c0.a * w0 + c1.a * w1 + c2.a * w2};
                    if (texture) {
                        Color t = Sample(*texture, v[0]->u * w0 + v[1]->u * w1 + v[2]->u * w2,
                                         v[0]->v * w0 + v[1]->v * w1 + v[2]->v * w2);
                        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
                    }
                }
                const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
                float a = std::clamp(c.a, 0.0f, 1.0f);
                if (toMask) {
                    mask_[i] += a * (1 - mask_[i]);
                } else {
                    if (mode == MaskInteraction::VisibleInsideMask) a *= mask_[i];
                    if (mode == MaskInteraction::VisibleOutsideMask) a *= 1 - mask_[i];
                    if (a > 0) {
                        float* d = &color_[i * 4];
                        d[0] += (c.r - d[0]) * a;
                        d[1] += (c.g - d[1]) * a;
                        d[2] += (c.b - d[2]) * a;
                        d[3] += (1 - d[3]) * a;
                    }
                }
            }
            e0 += stepX[0];
            e1 += stepX[1];
            e2 += stepX[2];
        }
        for (int k = 0; k < 3; ++k)
            rowStart[k] += stepY[k];
    }
}

}  // namespace knot
