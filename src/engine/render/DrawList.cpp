/*
 * Collects one frame's shapes as vertices, triangle indices and commands, each command being a run
 * of indices with one texture and mask state. Reset starts the frame, SetState opens or continues
 * a run, and the fill and stroke methods append geometry; ClipSince can then cut what was added
 * after a given index. Smooth edges come from geometry: shapes are drawn slightly smaller and
 * ringed by a strip that fades to transparent. Scratch members such as normals_, inner_ and s_ are
 * reused from shape to shape, so a list builds one shape at a time.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace knot {
namespace {

constexpr float kFringe = 1.0f;  // pixels of the antialiased edge, centred on the true edge

// Positive when b turns from a in the direction of positive area; the winding tests below all rest
// on this sign.
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The shoelace sum. (0,0), (1,0), (1,1), (0,1) gives +1, and the same points in reverse give -1,
// so the sign tells the winding.
float SignedArea(std::span<const Vec2> p) {
    float a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i)
        a += Cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

Color Transparent(Color c) {
    return {c.r, c.g, c.b, 0};
}

// Outward offset of a corner for a fringe of unit half-width: the mean of the
// two edge normals, lengthened to keep the fringe's width along both edges.
Vec2 Corner(Vec2 before, Vec2 after) {
    Vec2 m = (before + after) * 0.5f;
    float len2 = m.sqrMagnitude();
    // Sharp corners would throw the fringe far out; a capped miter looks the same at one pixel.
    if (len2 > 1e-6f) m = m * (1.0f / std::max(len2, 0.0625f));
    return m;
}

// The corner offsets of a closed outline.
void CornerNormals(std::span<const Vec2> p, float orientation, std::vector<Vec2>& out) {
    const std::size_t n = p.size();
    out.resize(n);
    Vec2 first, prev;
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 d = (p[(i + 1) % n] - p[i]).normalized();
        // Turns the edge direction to the outside. With positive area an edge along (1,0) gives
        // (0,-1); orientation -1 reverses this for the other winding.
        Vec2 edge = Vec2{d.y, -d.x} * orientation;
        // Corner 0 also needs the last edge, which is known only after the loop, so its first edge
        // is put aside and the corner is filled in at the end.
        if (i == 0) {
            first = prev = edge;
            continue;
        }
        out[i] = Corner(prev, edge);
        prev = edge;
    }
    out[0] = Corner(prev, first);
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Holds only for a triangle of positive winding. Points on an edge count as inside, so EarClip
    // does not cut an ear that another corner touches.
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

}  // namespace

int ArcSegments(float radiusPixels, float angleRadians, float tolerance) {
    tolerance = std::max(tolerance, 0.01f);
    // Keeps the radius just above the tolerance, so tiny or zero radii still give a valid step.
    float r = std::max(radiusPixels, tolerance * 1.01f);
    // A chord over angle s strays r * (1 - cos(s / 2)) from its arc; this solves for the s where
    // that equals the tolerance. Radius 50 and tolerance 0.25 give a step of about 0.2, so a full
    // circle takes 32 segments.
    float step = 2 * std::acos(std::clamp(1 - tolerance / r, -1.0f, 1.0f));
    int n = step > 0 ? static_cast<int>(std::ceil(std::fabs(angleRadians) / step)) : 1;
    // At least one segment per 45 degrees, so a small full circle is still an octagon.
    int least =
        std::max(1, static_cast<int>(std::ceil(std::fabs(angleRadians) / (std::numbers::pi_v<float> / 4))));
    return std::clamp(n, least, 512);
}

void DrawList::Reset(int w, int h, Color clear) {
    // Shapes not drawn in the last two frames are forgotten.
    oldEars_.swap(ears_);
    // After the swap this map holds the shapes of the frame before last; last frame's are in
    // oldEars_, where FillPolygon can still claim them.
    ears_.clear();
    width = w;
    height = h;
    clearColor = clear;
    vertices.clear();
    indices.clear();
    commands.clear();
}

void DrawList::SetState(bool toMask, MaskInteraction mask, std::shared_ptr<const Texture> texture) {
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        // An unchanged state lets the current command go on, so shapes that share it are drawn as
        // one batch.
        if (last.toMask == toMask && last.mask == mask && last.texture == texture) return;
        // A command that has drawn nothing is relabelled, so repeated state changes leave no trail
        // of empty commands.
        if (last.indexCount == 0) {
            last.toMask = toMask;
            last.mask = mask;
            last.texture = std::move(texture);
            return;
        }
    }
    commands.push_back({static_cast<int>(indices.size()), 0, mask, toMask, std::move(texture)});
}

void DrawList::AddTriangles(std::span<const DrawVertex> v, std::span<const int> triangleIndices) {
    const int base = static_cast<int>(vertices.size());
    const int count = static_cast<int>(v.size());
    vertices.insert(vertices.end(), v.begin(), v.end());
    // Takes whole triples only; one or two indices left at the end are ignored.
    for (std::size_t i = 0; i + 2 < triangleIndices.size(); i += 3) {
        int a = triangleIndices[i], b = triangleIndices[i + 1], c = triangleIndices[i + 2];
        // Tested before `base` is added, as a bad index could otherwise land on a vertex of
        // another shape. One bad index drops its whole triangle.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        AddTriangle(base + a, base + b, base + c);
    }
}

// The corners must run around the quad, starting where the texture rectangle has its x and y; both
// triangles share the diagonal from corner 0 to corner 2.
void DrawList::TexturedQuad(const Vec2 (&corners)[4], Rect uv, Color color) {
    const DrawVertex v[4] = {
        {corners[0].x, corners[0].y, color, uv.x, uv.y},
        {corners[1].x, corners[1].y, color, uv.xMax(), uv.y},
        {corners[2].x, corners[2].y, color, uv.xMax(), uv.yMax()},
        {corners[3].x, corners[3].y, color, uv.x, uv.yMax()},
    };
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(v, idx);
}

// Takes a texture position for each corner, so the image can be turned or mirrored. A colour
// without alpha adds nothing.
void DrawList::TexturedQuad(const Vec2 (&corners)[4], const Vec2 (&uv)[4], Color color) {
    if (color.a <= 0) return;
    int first = static_cast<int>(vertices.size());
    for (int i = 0; i < 4; ++i)
        vertices.push_back({corners[i].x, corners[i].y, color, uv[i].x, uv[i].y});
    AddTriangle(first, first + 1, first + 2);
    AddTriangle(first, first + 2, first + 3);
}

// Pass the index count noted before drawing the part to be clipped. Triangles before it stay as
// they are; later ones are kept, cut or dropped, and the commands are adjusted to match.
void DrawList::ClipSince(int firstIndex, Rect clip) {
    firstIndex = std::clamp(firstIndex, 0, static_cast<int>(indices.size()));
    const float x0 = clip.x, y0 = clip.y, x1 = clip.xMax(), y1 = clip.yMax();
    auto inside = [&](const DrawVertex& v) { return v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1; };
    auto lerp = [](const DrawVertex& a, const DrawVertex& b, float t) {
        return DrawVertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, Color::Lerp(a.color, b.color, t),
                          a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
    };
    // One edge of the rectangle at a time: keep what lies on the inner side.
    auto cutBy = [&](std::vector<DrawVertex>& poly, auto dist) {
        std::vector<DrawVertex> out;
        for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
            const DrawVertex& a = poly[i];
            const DrawVertex& b = poly[(i + 1) % n];
            float da = dist(a), db = dist(b);
            if (da >= 0) out.push_back(a);
            // The edge crosses the border where the distance reaches zero: distances 3 and -1 put
            // the new vertex at 3 / 4 of the way. The signs differ here, so the divisor is never
            // zero. Colour and texture position are blended by the same share.
            if ((da >= 0) != (db >= 0)) out.push_back(lerp(a, b, da / (da - db)));
        }
        poly.swap(out);
    };
    // Rewrites the tail in place: the kept triangles never outrun the ones still to read.
    std::vector<int> tail(indices.begin() + firstIndex, indices.end());
    // Reading goes on from the copy in `tail`, because a triangle cut by four borders can have up
    // to seven corners and so need five triangles.
    indices.resize(static_cast<std::size_t>(firstIndex));
    std::vector<DrawVertex> poly;
    // Only the last few commands reach past `firstIndex`; find them from the back.
    std::size_t from = commands.size();
    while (from > 0) {
        const DrawCommand& c = commands[from - 1];
        // Stops at the first command that lies wholly before the clipped part. An empty command
        // starting right at `firstIndex` is still taken in, so its start is rewritten with the
        // others.
        if (c.firstIndex + c.indexCount <= firstIndex && c.firstIndex < firstIndex) break;
        --from;
    }
    for (std::size_t ci = from; ci < commands.size(); ++ci) {
        DrawCommand& cmd = commands[ci];
        int begin = cmd.firstIndex, end = cmd.firstIndex + cmd.indexCount;
        // A command that straddles `firstIndex` keeps its start and its earlier triangles; later
        // ones start wherever the rewritten indices now end.
        const int newFirst = begin < firstIndex ? cmd.firstIndex : static_cast<int>(indices.size());
        for (int i = std::max(begin, firstIndex); i + 2 < end; i += 3) {
            const int* tri = &tail[static_cast<std::size_t>(i - firstIndex)];
            if (inside(vertices[tri[0]]) && inside(vertices[tri[1]]) && inside(vertices[tri[2]])) {
                indices.insert(indices.end(), tri, tri + 3);
                continue;
            }
            poly = {vertices[tri[0]], vertices[tri[1]], vertices[tri[2]]};
            cutBy(poly, [&](const DrawVertex& v) { return v.x - x0; });
            cutBy(poly, [&](const DrawVertex& v) { return x1 - v.x; });
            cutBy(poly, [&](const DrawVertex& v) { return v.y - y0; });
            cutBy(poly, [&](const DrawVertex& v) { return y1 - v.y; });
            // Fewer than three corners means the triangle lay outside, so nothing is written for
            // it.
            if (poly.size() < 3) continue;
            int base = static_cast<int>(vertices.size());
            for (const DrawVertex& v : poly)
                AddVertex(v);
            // Cutting a triangle by straight borders leaves a convex polygon, so a fan from its
            // first corner fills it.
            for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) {
                indices.push_back(base);
                indices.push_back(base + k);
                indices.push_back(base + k + 1);
            }
        }
        cmd.firstIndex = newFirst;
        // Counted from what was written, so it includes the untouched head of a straddling command
        // and becomes zero when everything was cut away.
        cmd.indexCount = static_cast<int>(indices.size()) - newFirst;
    }
}

// Uses the corner normals the fill just computed into normals_.
void DrawList::AddFringe(std::span<const Vec2> points, std::span<const int> inner, Color color) {
    const std::size_t n = points.size();
    const int firstOuter = static_cast<int>(vertices.size());
    // This ring lies half a pixel outside the true edge and the inner ring half a pixel inside, so
    // alpha falls from full to zero across one pixel centred on the edge.
    for (std::size_t i = 0; i < n; ++i)
        AddVertex(points[i] + normals_[i] * (kFringe * 0.5f), Transparent(color));
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        int oi = firstOuter + static_cast<int>(i), oj = firstOuter + static_cast<int>(j);
        AddTriangle(inner[i], oi, oj);
        AddTriangle(inner[i], oj, inner[j]);
    }
}

// The first step of both fills: it leaves the corner offsets in normals_ and the vertex numbers in
// inner_, in the order of `points`. False means there is nothing to draw, and the caller must
// stop, as those members then hold old data.
bool DrawList::InnerRing(std::span<const Vec2> points, Color color, float& orientation) {
    const std::size_t n = points.size();
    if (n < 3 || color.a <= 0) return false;
    float area = SignedArea(points);
    // With hardly any area the winding cannot be told, and so neither can the outside.
    if (std::fabs(area) < 1e-6f) return false;
    orientation = area > 0 ? 1.0f : -1.0f;
    CornerNormals(points, orientation, normals_);
    inner_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        inner_[i] = AddVertex(points[i] - normals_[i] * (kFringe * 0.5f), color);
    return true;
}

// The fan from the first corner stays inside the outline only when it is convex; other shapes need
// FillPolygon. A square takes 2 triangles for the body and 8 for the fringe.
void DrawList::FillConvex(std::span<const Vec2> points, Color color) {
    float orientation = 0;
    if (!InnerRing(points, color, orientation)) return;
    const std::size_t n = points.size();
    std::vector<int>& inner = inner_;
    for (std::size_t i = 1; i + 1 < n; ++i)
        AddTriangle(inner[0], inner[i], inner[i + 1]);
    AddFringe(points, inner, color);
}

// Writes triples of positions in `points`, not vertex numbers, so the result stays usable when the
// vertices are made anew. A simple outline of n corners gives n - 2 triangles.
void DrawList::EarClip(std::span<const Vec2> points, float orientation, std::vector<int>& out) {
    const std::size_t n = points.size();
    out.clear();
    // Ear clipping on the true outline, walked counter-clockwise (positive area).
    std::vector<int> ring(n);
    // Negative area is walked backwards, so the tests below can assume one winding.
    for (std::size_t i = 0; i < n; ++i)
        ring[i] = static_cast<int>(orientation > 0 ? i : n - 1 - i);
    auto at = [&](int k) { return points[static_cast<std::size_t>(k)]; };
    std::size_t guard = 0;
    while (ring.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        const std::size_t m = ring.size();
        for (std::size_t i = 0; i < m; ++i) {
            int a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
            // Straight corners are passed over as well, since they would give a triangle without
            // area.
            if (Cross(at(b) - at(a), at(c) - at(b)) <= 0) continue;  // reflex corner
            bool empty = true;
            for (int k : ring)
                if (k != a && k != b && k != c && InTriangle(at(k), at(a), at(b), at(c))) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            // Removes the tip only; its two neighbours become joined by the cut and may now form
            // ears themselves.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // a crossing outline: fill the rest as a fan rather than nothing
    }
    // Also emits the last triangle of the normal case: an L of six corners loses three ears above
    // and its remaining three corners are added here.
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        out.insert(out.end(), {ring[0], ring[i], ring[i + 1]});
}

void DrawList::FillPolygon(std::span<const Vec2> points, Color color) {
    float orientation = 0;
    if (!InnerRing(points, color, orientation)) return;
    const std::size_t n = points.size();
    std::vector<int>& inner = inner_;

    // A still shape has the same outline in pixels frame after frame: its
    // triangles are found once and kept while it is drawn.
    std::uint64_t key = n;
    // Each point is mixed into the running key, so the order of the points matters too. The key
    // only finds a candidate; `same` decides.
    for (Vec2 p : points) {
        std::uint64_t bits;
        static_assert(sizeof(Vec2) == sizeof bits, "a point hashes as one word");
        std::memcpy(&bits, &p, sizeof bits);
        bits *= 0x9E3779B97F4A7C15ull;
        key = (key ^ (bits ^ (bits >> 32))) * 0xBF58476D1CE4E5B9ull;
        key ^= key >> 29;
    }
    auto same = [&](const Ears& e) {
        // Compares bytes, so 0.0 and -0.0 count as different. That costs only a repeated
        // triangulation, while a shared key can never bring in another shape's triangles.
        return e.points.size() == n && std::memcmp(e.points.data(), points.data(), n * sizeof(Vec2)) == 0;
    };
    Ears* ears = nullptr;
    if (auto it = ears_.find(key); it != ears_.end() && same(it->second)) {
        ears = &it->second;
    } else if (auto old = oldEars_.find(key); old != oldEars_.end() && same(old->second)) {
        // Moves last frame's result into the current map, which keeps it for another frame; the
        // emptied entry is then removed.
        ears = &(ears_[key] = std::move(old->second));
        oldEars_.erase(old);
    }
    if (!ears) {
        ears = &(ears_[key] = Ears{{points.begin(), points.end()}, {}});
        // Clips the true outline, while the triangles are drawn on the inner ring. This works
        // because both number their corners alike. Colour plays no part, so a shape that only
        // changes colour reuses its triangles.
        EarClip(points, orientation, ears->triangles);
    }
    for (std::size_t t = 0; t + 2 < ears->triangles.size(); t += 3)
        AddTriangle(inner[ears->triangles[t]], inner[ears->triangles[t + 1]], inner[ears->triangles[t + 2]]);
    AddFringe(points, inner, color);
}

// Draws a half disc as a fan, sweeping from `normal` through `forward` to the opposite side, with
// a fading ring around it. `segments` must be at least 1.
void DrawList::AddCap(Vec2 center, Vec2 normal, Vec2 forward, float halfCore, float halfOuter, Color core,
                      Color edge, int segments) {
    const int c = AddVertex(center, core);
    int prevIn = -1, prevOut = -1;
    for (int k = 0; k <= segments; ++k) {
        Vec2 dir;
        if (k == 0) {
            dir = normal;
        } else if (k == segments) {
            dir = -normal;  // exact, so the cap meets the strip's vertices without a crack
        } else {
            // Runs from 0 to pi: with 4 segments, step 2 is pi / 2 and points straight along
            // `forward`.
            float t = std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(segments);
            dir = normal * std::cos(t) + forward * std::sin(t);
        }
        int in = AddVertex(center + dir * halfCore, core);
        int out = AddVertex(center + dir * halfOuter, edge);
        // The first direction only supplies vertices; each later one adds a core triangle and two
        // for the fading ring, so 4 segments make 12.
        if (prevIn >= 0) {
            AddTriangle(c, prevIn, in);
            AddTriangle(prevIn, prevOut, out);
            AddTriangle(prevIn, out, in);
        }
        prevIn = in;
        prevOut = out;
    }
}

// Spreads one width and colour over all points and passes them on with no cap segments, so an open
// line ends flat.
void DrawList::Stroke(std::span<const Vec2> points, float width, Color color, bool closed) {
    uniformWidths_.assign(points.size(), width);
    uniformColors_.assign(points.size(), color);
    Stroke(points, uniformWidths_, uniformColors_, closed, 0);
}

void DrawList::Stroke(std::span<const Vec2> pointsIn, std::span<const float> widthsIn,
                      std::span<const Color> colorsIn, bool closed, int capSegments) {
    // Repeated points have no direction; drop them.
    std::vector<Vec2>& p = s_.p;
    std::vector<float>& w = s_.w;
    std::vector<Color>& col = s_.col;
    p.clear();
    w.clear();
    col.clear();
    for (std::size_t i = 0; i < pointsIn.size(); ++i) {
        // Measured from the last point kept, not the last one given, so a run of tiny steps still
        // adds a point once it has moved 0.0001 away.
        if (!p.empty() && (pointsIn[i] - p.back()).sqrMagnitude() < 1e-8f) continue;
        p.push_back(pointsIn[i]);
        // A list shorter than the points repeats its last entry; an empty one means width 1, and
        // white for the colours.
        w.push_back(i < widthsIn.size() ? widthsIn[i] : (widthsIn.empty() ? 1.0f : widthsIn.back()));
        col.push_back(i < colorsIn.size() ? colorsIn[i]
                                          : (colorsIn.empty() ? Color::White() : colorsIn.back()));
    }
    // A closed outline may repeat its first point at the end. The copy goes, or the closing
    // segment would have no direction.
    if (closed && p.size() > 2 && (p.front() - p.back()).sqrMagnitude() < 1e-8f) {
        p.pop_back();
        w.pop_back();
        col.pop_back();
    }
    const std::size_t n = p.size();
    // A single distinct point draws nothing, not even caps.
    if (n < 2) return;
    if (n < 3) closed = false;

    std::vector<Vec2>& segNormal = s_.segNormal;
    segNormal.resize(n);
    // An open line has one segment fewer than points. The last normal is then not set, and the
    // loop below does not read it.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Vec2 d = (p[(i + 1) % n] - p[i]).normalized();
        segNormal[i] = {-d.y, d.x};
    }
    // Four vertices per point: outer and inner on the left, inner and outer on the right.
    std::vector<int>& base = s_.base;
    std::vector<float>& halfCore = s_.halfCore;
    std::vector<float>& halfOuter = s_.halfOuter;
    std::vector<Color>& core = s_.core;
    std::vector<Vec2>& normalAt = s_.normalAt;
    base.resize(n);
    halfCore.resize(n);
    halfOuter.resize(n);
    core.resize(n);
    normalAt.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 m;
        float scale = 1;
        bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
        Vec2 np = hasPrev ? segNormal[(i + n - 1) % n] : segNormal[i];
        Vec2 nn = hasNext ? segNormal[i] : np;
        Vec2 sum = np + nn;
        if (sum.sqrMagnitude() < 1e-6f) {
            m = nn;  // the line folds back on itself
        } else {
            m = sum.normalized();
            float cosHalf = Vec2::Dot(m, nn);
            // Lengthens the offset so the line keeps its width through a bend: at a right angle
            // cosHalf is 0.707 and the scale 1.41. Very sharp bends stop at 4.
            scale = std::min(1.0f / std::max(cosHalf, 1e-3f), 4.0f);  // capped miter
        }
        if (!hasPrev || !hasNext) {
            m = nn;
            scale = 1;
        }
        normalAt[i] = m;
        float width = std::max(w[i], 0.0f);
        Color c = col[i];
        // A width of 0.25 is drawn one pixel wide with a quarter of the alpha, so hairlines fade
        // instead of vanishing.
        if (width < kFringe) {
            // Thinner than the fringe: draw the fringe and let coverage show as alpha.
            c.a *= width / kFringe;
            width = kFringe;
        }
        core[i] = c;
        // Width 3 gives a solid core to 1 pixel from the centre line and a fade ending at 2, which
        // puts half alpha on the true edge at 1.5.
        halfCore[i] = (width - kFringe) * 0.5f;
        halfOuter[i] = (width + kFringe) * 0.5f;
        Vec2 off = m * scale;
        // These four vertices must stay together and in this order; the strips below reach them as
        // base + 0 to base + 3.
        base[i] = AddVertex(p[i] + off * halfOuter[i], Transparent(c));
        AddVertex(p[i] + off * halfCore[i], c);
        AddVertex(p[i] - off * halfCore[i], c);
        AddVertex(p[i] - off * halfOuter[i], Transparent(c));
    }
    for (std::size_t i = 0; i < segments; ++i) {
        int a = base[i], b = base[(i + 1) % n];
        // Three strips per segment: the left fade, the core and the right fade, six triangles in
        // all.
        for (int k = 0; k < 3; ++k) {
            AddTriangle(a + k, b + k, b + k + 1);
            AddTriangle(a + k, b + k + 1, a + k + 1);
        }
    }
    if (!closed && capSegments > 0) {
        Vec2 dStart = (p[0] - p[1]).normalized();
        Vec2 dEnd = (p[n - 1] - p[n - 2]).normalized();
        // The start cap gets the reversed normal because its forward direction is reversed too, so
        // both caps turn the same way. Ends have no miter, so the cap's radii match the strip's
        // last vertices.
        AddCap(p[0], -normalAt[0], dStart, halfCore[0], halfOuter[0], core[0], Transparent(core[0]),
               capSegments);
        AddCap(p[n - 1], normalAt[n - 1], dEnd, halfCore[n - 1], halfOuter[n - 1], core[n - 1],
               Transparent(core[n - 1]), capSegments);
    }
}

}  // namespace knot
