#include "engine/render/SoftwareRenderer.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
        // Half away from zero, as lround, in a double that holds the sum exactly.
        const double d = f * static_cast<float>(kSub);
        return static_cast<std::int64_t>(d + std::copysign(0.5, d));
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
    const std::uint8_t* pixels = img.data();
    auto texel = [&](int x, int y) {
        const std::uint8_t* c =
            pixels + (static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)) * 4;
        constexpr float k = 1.0f / 255.0f;
        return Color{c[0] * k, c[1] * k, c[2] * k, c[3] * k};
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

// Four channels at once; the arithmetic per channel is the scalar one's, so
// the pictures do not change with the width of the machine's vectors.
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

// std::clamp(v, 0, 1) per lane. max and min differ from it only in the sign
// of a zero, which no blend below can tell.
F4 Clamp01(F4 v) {
    const F4 zero{0, 0, 0, 0}, one{1, 1, 1, 1};
#ifdef __SSE__
    return __builtin_ia32_minps(__builtin_ia32_maxps(v, zero), one);
#else
    v = v < zero ? zero : v;
    return one < v ? one : v;
#endif
}

F4 Load(const Color& c) {
    return F4{c.r, c.g, c.b, c.a};
}

// dst + (src - dst) * a per channel, rounded to eight bits; `src` in 0..255.
void Blend(std::uint8_t* d, F4 src, float a) {
    const F4 v{static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
               static_cast<float>(d[3])};
    const F4 av{a, a, a, a}, half{0.5f, 0.5f, 0.5f, 0.5f};
    const I4 out = __builtin_convertvector(v + (src - v) * av + half, I4);
    d[0] = static_cast<std::uint8_t>(out[0]);
    d[1] = static_cast<std::uint8_t>(out[1]);
    d[2] = static_cast<std::uint8_t>(out[2]);
    d[3] = static_cast<std::uint8_t>(out[3]);
}

// Folds a word into a running hash; every bit of both reaches every bit out.
std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
    w *= 0x9E3779B97F4A7C15ull;
    w ^= w >> 32;
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);  // lround is slow per pixel
}

// What a triangle's pixels need, set up once per triangle.
struct SpanJob {
    std::uint8_t* color;
    float* mask;
    int width;
    F4 c0, c1, c2;  // vertex colours
    float u[3], v[3];
    const Bitmap* tex;
    bool smooth;
    float inv;    // 1 / twice the area, for the weights
    F4 flatSrc;   // a flat triangle's colour, 0..255, alpha lane 255
    float flatA;  // and its alpha
    std::int64_t stepX0, stepX1;
};

// One row's pixels from x to xEnd; the branches are settled per triangle.
template <bool kInterp, bool kTex, MaskInteraction kMode, bool kToMask>
void FillSpan(const SpanJob& j, int y, int x, int xEnd, std::int64_t e0, std::int64_t e1) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width);
    const F4 scale{255.0f, 255.0f, 255.0f, 0.0f}, opaque{0, 0, 0, 255.0f};
    for (; x <= xEnd; ++x, e0 += j.stepX0, e1 += j.stepX1) {
        F4 src = j.flatSrc;
        float a = j.flatA;
        if constexpr (kInterp) {
            const float w0 = static_cast<float>(e0) * j.inv, w1 = static_cast<float>(e1) * j.inv;
            const float w2 = 1.0f - w0 - w1;
            F4 c = j.c0 * w0 + j.c1 * w1 + j.c2 * w2;
            if constexpr (kTex) {
                Color t = Sample(*j.tex, j.smooth, j.u[0] * w0 + j.u[1] * w1 + j.u[2] * w2,
                                 j.v[0] * w0 + j.v[1] * w1 + j.v[2] * w2);
                c *= Load(t);
            }
            c = Clamp01(c);
            a = c[3];
            src = c * scale + opaque;
        }
        const std::size_t i = rowStart + static_cast<std::size_t>(x);
        if constexpr (kToMask) {
            j.mask[i] += a * (1 - j.mask[i]);
        } else {
            if constexpr (kMode == MaskInteraction::VisibleInsideMask) a *= j.mask[i];
            if constexpr (kMode == MaskInteraction::VisibleOutsideMask) a *= 1 - j.mask[i];
            // Eight bits a channel, as a GPU blends: the window and the shot agree.
            if (a > 0) Blend(&j.color[i * 4], src, a);
        }
    }
}

typedef std::uint32_t U4 __attribute__((vector_size(16)));
// A pixel as one word, over the bytes of the image.
typedef std::uint32_t Word __attribute__((may_alias));
static_assert(std::endian::native == std::endian::little, "pixels are read as words, red in the low byte");

F4 Splat(float v) {
    return F4{v, v, v, v};
}

// The channel at `shift` of four pixels, as floats.
F4 Channel(U4 px, int shift) {
    return __builtin_convertvector((I4)((px >> shift) & 255u), F4);
}

// One channel of four pixels blended as Blend does it.
U4 Mix(F4 dst, F4 src, F4 a, int shift) {
    return (U4) __builtin_convertvector(dst + (src - dst) * a + Splat(0.5f), I4) << shift;
}

// The span four pixels at a time, for pictures drawn without mask or
// texture. A pixel whose alpha is 0 comes out as it went in, as if skipped
// (the colours are known finite), so no lane needs a branch.
// The span four pixels at a time, for pictures drawn without mask or
// texture. A pixel whose alpha is 0 comes out as it went in, as if skipped
// (the colours are known finite), so no lane needs a branch. With kNarrow the
// triangle is small enough for its edge values to fit 32 bits, else they
// are carried in doubles; either way four are turned to floats at once, the
// same floats as one by one.
template <bool kInterp, bool kNarrow>
void FillSpan4(const SpanJob& j, int y, int x, int xEnd, std::int64_t e0, std::int64_t e1) {
    // Locals, not the job's fields: stores of bytes could alias those, and
    // every field would be read again after each pixel.
    std::uint8_t* const row = j.color + (static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width)) * 4;
    const F4 opaque = Splat(255.0f), inv = Splat(j.inv);
    const F4 r0 = Splat(j.c0[0]), r1 = Splat(j.c1[0]), r2 = Splat(j.c2[0]);
    const F4 g0 = Splat(j.c0[1]), g1 = Splat(j.c1[1]), g2 = Splat(j.c2[1]);
    const F4 b0 = Splat(j.c0[2]), b1 = Splat(j.c1[2]), b2 = Splat(j.c2[2]);
    const F4 a0 = Splat(j.c0[3]), a1 = Splat(j.c1[3]), a2 = Splat(j.c2[3]);
    const std::int64_t s0 = j.stepX0, s1 = j.stepX1;
    const I4 lane{0, 1, 2, 3};
    // Set up only where used: elsewhere the values may not fit 32 bits.
    constexpr bool kLanes32 = kInterp && kNarrow;
    I4 n0 = kLanes32 ? static_cast<std::int32_t>(e0) + lane * static_cast<std::int32_t>(s0) : I4{};
    I4 n1 = kLanes32 ? static_cast<std::int32_t>(e1) + lane * static_cast<std::int32_t>(s1) : I4{};
    const std::int32_t n0Step = kLanes32 ? static_cast<std::int32_t>(4 * s0) : 0;
    const std::int32_t n1Step = kLanes32 ? static_cast<std::int32_t>(4 * s1) : 0;
    typedef double D4 __attribute__((vector_size(32)));
    const D4 dLane{0, 1, 2, 3};
    D4 d0 = static_cast<double>(e0) + dLane * static_cast<double>(s0);
    D4 d1 = static_cast<double>(e1) + dLane * static_cast<double>(s1);
    const double d0Step = static_cast<double>(4 * s0), d1Step = static_cast<double>(4 * s1);
    F4 sr = Splat(j.flatSrc[0]), sg = Splat(j.flatSrc[1]), sb = Splat(j.flatSrc[2]), a = Splat(j.flatA);
    while (x <= xEnd) {
        const int n = std::min(4, xEnd - x + 1);
        if constexpr (kInterp) {
            F4 w0, w1;
            if constexpr (kNarrow) {
                w0 = __builtin_convertvector(n0, F4) * inv;
                w1 = __builtin_convertvector(n1, F4) * inv;
                n0 += n0Step;
                n1 += n1Step;
            } else {
                // Doubles hold these integers exactly, so each rounds to float once, as directly.
                w0 = __builtin_convertvector(d0, F4) * inv;
                w1 = __builtin_convertvector(d1, F4) * inv;
                d0 += d0Step;
                d1 += d1Step;
            }
            const F4 w2 = Splat(1.0f) - w0 - w1;
            sr = Clamp01(r0 * w0 + r1 * w1 + r2 * w2) * opaque;
            sg = Clamp01(g0 * w0 + g1 * w1 + g2 * w2) * opaque;
            sb = Clamp01(b0 * w0 + b1 * w1 + b2 * w2) * opaque;
            a = Clamp01(a0 * w0 + a1 * w1 + a2 * w2);
        }
        std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
        auto blend = [&](U4 px) {
            return Mix(Channel(px, 0), sr, a, 0) | Mix(Channel(px, 8), sg, a, 8) |
                   Mix(Channel(px, 16), sb, a, 16) | Mix(Channel(px, 24), opaque, a, 24);
        };
        U4 px;
        if (n == 4) {
            std::memcpy(&px, d, 16);
            px = blend(px);
            std::memcpy(d, &px, 16);
        } else {
            // A span's last one to three pixels, moved in and out of the
            // vector through registers: a vector read of a few narrow stores
            // would wait for them to leave the store buffer.
            auto load = [d](int k) {
                std::uint32_t w;
                std::memcpy(&w, d + 4 * k, 4);
                return w;
            };
            auto store = [d](int k, std::uint32_t w) { std::memcpy(d + 4 * k, &w, 4); };
            px = U4{load(0), n > 1 ? load(1) : 0u, n > 2 ? load(2) : 0u, 0u};
            px = blend(px);
            store(0, px[0]);
            if (n > 1) store(1, px[1]);
            if (n > 2) store(2, px[2]);
        }
        x += n;
    }
}

using SpanFn = void (*)(const SpanJob&, int, int, int, std::int64_t, std::int64_t);

template <bool kInterp, bool kTex>
SpanFn PickSpan(bool toMask, MaskInteraction mode) {
    if (toMask) return FillSpan<kInterp, kTex, MaskInteraction::None, true>;
    switch (mode) {
        case MaskInteraction::VisibleInsideMask:
            return FillSpan<kInterp, kTex, MaskInteraction::VisibleInsideMask, false>;
        case MaskInteraction::VisibleOutsideMask:
            return FillSpan<kInterp, kTex, MaskInteraction::VisibleOutsideMask, false>;
        default:
            return FillSpan<kInterp, kTex, MaskInteraction::None, false>;
    }
}

}  // namespace

Bitmap SoftwareRenderer::Render(const DrawList& list) {
    width_ = std::max(list.width, 0);
    height_ = std::max(list.height, 0);
    const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    const Color bg = list.clearColor;
    const Color32 clear{ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), ToByte(bg.a)};

    // The frame's triangles in drawing order, as keys to compare with the last frame's.
    keys_.clear();
    order_.clear();
    const int vertexCount = static_cast<int>(list.vertices.size());
    // Each vertex hashed once; a triangle's key folds in its three corners'.
    vertexKeys_.resize(list.vertices.size());
    for (std::size_t v = 0; v < list.vertices.size(); ++v) {
        static_assert(sizeof(DrawVertex) == 32, "a vertex hashes as four words");
        std::uint64_t words[4];
        std::memcpy(words, &list.vertices[v], sizeof words);
        vertexKeys_[v] = Mix(Mix(Mix(Mix(0, words[0]), words[1]), words[2]), words[3]);
    }
    bool masked = false;
    std::size_t unmaskedPrefix = 0;  // triangles before the first that meets the mask
    for (std::size_t c = 0; c < list.commands.size(); ++c) {
        const DrawCommand& cmd = list.commands[c];
        const bool usesMask = cmd.toMask || cmd.mask != MaskInteraction::None;
        std::uint64_t state = static_cast<std::uint64_t>(c) << 16 |
                              static_cast<std::uint64_t>(cmd.toMask) << 8 |
                              static_cast<std::uint64_t>(cmd.mask);
        if (cmd.texture) state = Mix(Mix(state, cmd.texture->id()), cmd.texture->version());
        int end = std::min(cmd.firstIndex + cmd.indexCount, static_cast<int>(list.indices.size()));
        for (int i = std::max(cmd.firstIndex, 0); i + 2 < end; i += 3) {
            int ia = list.indices[i], ib = list.indices[i + 1], ic = list.indices[i + 2];
            if (ia < 0 || ib < 0 || ic < 0 || ia >= vertexCount || ib >= vertexCount || ic >= vertexCount)
                continue;
            const std::uint64_t h = Mix(Mix(Mix(state, vertexKeys_[ia]), vertexKeys_[ib]), vertexKeys_[ic]);
            if (usesMask) masked = true;
            if (!masked) ++unmaskedPrefix;
            order_.push_back({ia, ib, ic, static_cast<int>(c)});
            keys_.push_back(h);
        }
    }
    // How far this frame draws what the last one drew: backdrops, gradients
    // and still scenery come first and seldom change. The image after them
    // is kept, so a frame draws only from where it differs.
    std::size_t same = 0;
    const bool sameTarget = width_ == cachedWidth_ && height_ == cachedHeight_ && clear == cachedClear_;
    if (sameTarget) {
        const std::size_t n = std::min(keys_.size(), lastKeys_.size());
        while (same < n && keys_[same] == lastKeys_[same])
            ++same;
    }
    same = std::min(same, unmaskedPrefix);
    std::size_t from = 0;
    Bitmap out;
    if (sameTarget && cachedCount_ > 0 && cachedCount_ <= same) {
        out = cached_;
        from = cachedCount_;
    } else {
        out = Bitmap(width_, height_, clear);
        cachedCount_ = 0;
    }
    color_ = out.data();
    // The mask costs a buffer the size of the frame; most frames have none.
    if (masked) mask_.assign(pixels, 0.0f);
    auto keep = [&](std::size_t count) {
        if (count == cachedCount_ || count == 0) return;
        cached_ = out;
        cachedCount_ = count;
    };
    for (std::size_t t = from; t < keys_.size(); ++t) {
        if (t == same) keep(same);
        const Drawn& d = order_[t];
        Triangle(list.vertices[d.a], list.vertices[d.b], list.vertices[d.c], list.commands[d.command]);
    }
    if (keys_.size() == same) keep(same);
    cachedWidth_ = width_;
    cachedHeight_ = height_;
    cachedClear_ = clear;
    std::swap(keys_, lastKeys_);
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
    const bool flat = c0 == c1 && c1 == c2 && !tex;
    const bool toMask = cmd.toMask;
    const MaskInteraction mode = cmd.mask;
    const bool opaqueFill = flat && c0.a >= 1 && !toMask && mode == MaskInteraction::None;
    const std::uint8_t solid[4] = {ToByte(c0.r), ToByte(c0.g), ToByte(c0.b), 255};
    Word solidWord;
    std::memcpy(&solidWord, solid, 4);

    SpanJob job{};
    job.color = color_;
    job.mask = mask_.data();
    job.width = width_;
    job.c0 = Load(c0);
    job.c1 = Load(c1);
    job.c2 = Load(c2);
    for (int k = 0; k < 3; ++k) {
        job.u[k] = v[k]->u;
        job.v[k] = v[k]->v;
    }
    job.tex = tex;
    job.smooth = tex && cmd.texture->smooth();
    job.inv = 1.0f / static_cast<float>(area);
    job.flatA = std::clamp(c0.a, 0.0f, 1.0f);
    job.flatSrc = Clamp01(job.c0) * F4{255.0f, 255.0f, 255.0f, 0.0f} + F4{0, 0, 0, 255.0f};
    job.stepX0 = stepX[0];
    job.stepX1 = stepX[1];
    auto finite = [](const Color& c) {
        return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
    };

    // Edge values inside the triangle lie between 0 and the area; the lanes
    // past a span's end go up to three steps further.
    const std::int64_t reach = area + 4 * (std::abs(stepX[0]) + std::abs(stepX[1])) + 4;
    const bool narrow = reach < std::numeric_limits<std::int32_t>::max();
    const bool wide = !tex && !toMask && mode == MaskInteraction::None && finite(c0) && finite(c1) &&
                      finite(c2) && reach < (std::int64_t{1} << 52);
    if (flat && wide && !(job.flatA > 0)) return;  // nothing shows
    const SpanFn span = wide   ? (flat     ? FillSpan4<false, false>
                                  : narrow ? FillSpan4<true, true>
                                           : FillSpan4<true, false>)
                        : tex  ? PickSpan<true, true>(toMask, mode)
                        : flat ? PickSpan<false, false>(toMask, mode)
                               : PickSpan<true, false>(toMask, mode);
    const SpanFn shortSpan = !wide  ? span
                             : flat ? PickSpan<false, false>(false, mode)
                                    : PickSpan<true, false>(false, mode);

    // Each edge is linear along the row, so the span inside all three is
    // solved rather than every pixel of a thin triangle's box tested. The
    // bound an edge sets is floor(value / |stepX|); its quotient and
    // remainder are carried from row to row, with no division per row.
    struct Bound {
        std::int64_t q, r, d, qy, ry;
        void Next() {  // without a branch: the carry comes as it likes
            q += qy;
            r += ry;
            const std::int64_t carry = -static_cast<std::int64_t>(r >= d);
            q -= carry;
            r -= d & carry;
        }
    } bound[3];
    for (int k = 0; k < 3; ++k) {
        Bound& b = bound[k];
        const std::int64_t value = rowStart[k] + bias[k];
        b.d = stepX[k] < 0 ? -stepX[k] : stepX[k];
        if (b.d == 0) {
            b = {value, 0, 1, stepY[k], 0};  // the value itself, row by row
            continue;
        }
        b.q = FloorDiv(value, b.d);
        b.r = value - b.q * b.d;
        b.qy = FloorDiv(stepY[k], b.d);
        b.ry = stepY[k] - b.qy * b.d;
    }

    for (int y = y0; y <= y1; ++y) {
        std::int64_t first = 0, last = x1 - x0;
        for (int k = 0; k < 3; ++k) {
            if (stepX[k] > 0)
                first = std::max(first, -bound[k].q);
            else if (stepX[k] < 0)
                last = std::min(last, bound[k].q);
            else if (bound[k].q < 0)
                last = -1;
            bound[k].Next();
        }
        if (first <= last) {
            if (opaqueFill) {
                // Backdrops and solid shapes: a plain copy of one pixel along the span.
                auto* row =
                    reinterpret_cast<Word*>(color_) + static_cast<std::size_t>(y) * width_ + x0 + first;
                std::fill_n(row, last - first + 1, solidWord);
            } else {
                // A pixel or two (the fringes' rows) costs less one by one.
                (last - first < 2 ? shortSpan : span)(
                    job, y, x0 + static_cast<int>(first), x0 + static_cast<int>(last),
                    rowStart[0] + stepX[0] * first, rowStart[1] + stepX[1] * first);
            }
        }
        for (int k = 0; k < 3; ++k)
            rowStart[k] += stepY[k];
    }
}

}  // namespace knot
