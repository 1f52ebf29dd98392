#include "engine/render/SoftwareRenderer.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The texel colour at u, v (0..1 across the image), clamped at the borders.
Color Sample(const Bitmap& img, bool smooth, float u, float v) {
    const int w = img.width(), h = img.height();
    auto texel = [&](int x, int y) {
        Color32 c = img.At(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
        constexpr float k = 1.0f / 255.0f;
        return Color{c.r * k, c.g * k, c.b * k, c.a * k};
    };
    float fx = u * static_cast<float>(w), fy = v * static_cast<float>(h);
    if (!smooth) return texel(static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fy)));
    fx -= 0.5f;
    fy -= 0.5f;
    int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x), ty = fy - static_cast<float>(y);
    // Weighted by alpha, so transparent texels do not darken the edge of a glyph.
    Color c[4] = {texel(x, y), texel(x + 1, y), texel(x, y + 1), texel(x + 1, y + 1)};
    float wt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    Color out{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float a = c[i].a * wt[i];
        out.r += c[i].r * a;
        out.g += c[i].g * a;
        out.b += c[i].b * a;
        out.a += a;
    }
    if (out.a > 0) {
        out.r /= out.a;
        out.g /= out.a;
        out.b /= out.a;
    }
    return out;
}

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);  // lround is slow per pixel
}

}  // namespace

Bitmap SoftwareRenderer::Render(const DrawList& list) {
    width_ = std::max(list.width, 0);
    height_ = std::max(list.height, 0);
    const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    const Color bg = list.clearColor;
    Bitmap out(width_, height_, {ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), ToByte(bg.a)});
    color_ = out.data();
    // The mask costs a buffer the size of the frame; most frames have none.
    bool masked = std::any_of(list.commands.begin(), list.commands.end(), [](const DrawCommand& c) {
        return c.toMask || c.mask != MaskInteraction::None;
    });
    if (masked) mask_.assign(pixels, 0.0f);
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
    color_ = nullptr;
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
    const Bitmap* tex = cmd.texture && !cmd.texture->image().empty() ? &cmd.texture->image() : nullptr;
    const bool smooth = tex && cmd.texture->smooth();
    const bool flat = c0 == c1 && c1 == c2 && !tex;
    const float inv = 1.0f / static_cast<float>(area);
    const bool toMask = cmd.toMask;
    const MaskInteraction mode = cmd.mask;
    const bool opaqueFill = flat && c0.a >= 1 && !toMask && mode == MaskInteraction::None;
    const std::uint8_t solid[4] = {ToByte(c0.r), ToByte(c0.g), ToByte(c0.b), 255};

    for (int y = y0; y <= y1; ++y) {
        // Each edge is linear along the row: solve for the span inside all three
        // rather than test every pixel of a thin triangle's box.
        std::int64_t first = 0, last = x1 - x0;
        for (int k = 0; k < 3; ++k) {
            std::int64_t value = rowStart[k] + bias[k], step = stepX[k];
            if (step > 0)
                first = std::max(first, -FloorDiv(value, step));
            else if (step < 0)
                last = std::min(last, FloorDiv(value, -step));
            else if (value < 0)
                last = -1;
        }
        if (first > last) {
            for (int k = 0; k < 3; ++k)
                rowStart[k] += stepY[k];
            continue;
        }
        std::int64_t e0 = rowStart[0] + stepX[0] * first, e1 = rowStart[1] + stepX[1] * first;
        const int xEnd = x0 + static_cast<int>(last);
        if (opaqueFill) {
            // Backdrops and solid shapes: a plain copy of one pixel along the span.
            std::uint8_t* row = color_ + (static_cast<std::size_t>(y) * width_ + x0 + first) * 4;
            for (std::int64_t n = last - first; n >= 0; --n, row += 4)
                std::memcpy(row, solid, 4);
            for (int k = 0; k < 3; ++k)
                rowStart[k] += stepY[k];
            continue;
        }
        for (int x = x0 + static_cast<int>(first); x <= xEnd; ++x) {
            Color c = c0;
            if (!flat) {
                float w0 = static_cast<float>(e0) * inv, w1 = static_cast<float>(e1) * inv;
                float w2 = 1.0f - w0 - w1;
                c = {c0.r * w0 + c1.r * w1 + c2.r * w2, c0.g * w0 + c1.g * w1 + c2.g * w2,
                     c0.b * w0 + c1.b * w1 + c2.b * w2, c0.a * w0 + c1.a * w1 + c2.a * w2};
                if (tex) {
                    Color t = Sample(*tex, smooth, v[0]->u * w0 + v[1]->u * w1 + v[2]->u * w2,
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
                    // Eight bits a channel, as a GPU blends: the window and the shot agree.
                    std::uint8_t* d = &color_[i * 4];
                    auto blend = [a](std::uint8_t dst, float src) {
                        float v = static_cast<float>(dst);
                        return static_cast<std::uint8_t>(v + (std::clamp(src, 0.0f, 1.0f) * 255.0f - v) * a +
                                                         0.5f);
                    };
                    d[0] = blend(d[0], c.r);
                    d[1] = blend(d[1], c.g);
                    d[2] = blend(d[2], c.b);
                    d[3] = blend(d[3], 1.0f);
                }
            }
            e0 += stepX[0];
            e1 += stepX[1];
        }
        for (int k = 0; k < 3; ++k)
            rowStart[k] += stepY[k];
    }
}

}  // namespace knot
