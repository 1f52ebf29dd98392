#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace knot {

// How a renderer meets the frame's sprite masks.
enum class MaskInteraction : std::uint8_t { None, VisibleInsideMask, VisibleOutsideMask };

class Texture;

// Pixels of the drawable, origin top-left, y down: what both backends
// rasterise. `u, v` address the run's texture from 0 to 1, if it has one.
struct DrawVertex {
    float x = 0, y = 0;
    Color color;
    float u = 0, v = 0;
};

// A run of triangles drawn with one state. `toMask` runs only write the mask
// coverage (their alpha), never the picture. A texture multiplies the vertex
// colours; the run holds it alive as long as the frame is kept.
struct DrawCommand {
    int firstIndex = 0;
    int indexCount = 0;
    MaskInteraction mask = MaskInteraction::None;
    bool toMask = false;
    std::shared_ptr<const Texture> texture;
};

// One frame as triangles, with the shape tessellation both backends share.
// Shapes are antialiased by a one-pixel fringe whose outer vertices have zero
// alpha, so any backend that interpolates vertex colours draws smooth edges.
class DrawList {
  public:
    int width = 0, height = 0;
    Color clearColor = Color::Black();
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<DrawCommand> commands;

    void Reset(int w, int h, Color clear);
    // Later triangles go to the mask, or to the picture with this interaction
    // and texture.
    void SetState(bool toMask, MaskInteraction mask, std::shared_ptr<const Texture> texture = nullptr);
    // Triangles as they are; `triangleIndices` count from the first of `v`.
    void AddTriangles(std::span<const DrawVertex> v, std::span<const int> triangleIndices);
    // A quad of the current texture: corners clockwise from the top-left,
    // `uv` the texture's part (x, y at the top-left).
    void TexturedQuad(const Vec2 (&corners)[4], Rect uv, Color color);

    // A convex polygon, either winding.
    void FillConvex(std::span<const Vec2> points, Color color);
    // A simple polygon, convex or not, either winding.
    void FillPolygon(std::span<const Vec2> points, Color color);
    // A polyline with a width and colour per point; `capSegments` > 0 rounds
    // the two ends (open lines only).
    void Stroke(std::span<const Vec2> points, std::span<const float> widths, std::span<const Color> colors,
                bool closed, int capSegments = 0);
    void Stroke(std::span<const Vec2> points, float width, Color color, bool closed);

    // A quad of the current command's texture, corners in order around it;
    // unfringed, as the texture's own alpha carries the antialiasing.
    void TexturedQuad(const Vec2 (&corners)[4], const Vec2 (&uv)[4], Color color);
    // Cuts every triangle added since index `firstIndex` to the pixel
    // rectangle `clip` (x, y the top-left corner), interpolating colours
    // and texture coordinates along the cut.
    void ClipSince(int firstIndex, Rect clip);

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

  private:
    // Inline: a frame adds tens of thousands.
    int AddVertex(Vec2 p, Color c) {
        vertices.push_back({p.x, p.y, c});
        return static_cast<int>(vertices.size() - 1);
    }
    int AddVertex(const DrawVertex& v) {
        vertices.push_back(v);
        return static_cast<int>(vertices.size() - 1);
    }
    void AddTriangle(int a, int b, int c) {
        if (commands.empty())
            commands.push_back({static_cast<int>(indices.size()), 0, MaskInteraction::None, false, nullptr});
        const int triangle[3] = {a, b, c};
        indices.insert(indices.end(), triangle, triangle + 3);
        commands.back().indexCount += 3;
    }
    void AddFringe(std::span<const Vec2> points, std::span<const int> inner, Color color);
    // The vertices half a fringe inside a polygon, into inner_; false for a
    // shape too small or too clear to draw.
    bool InnerRing(std::span<const Vec2> points, Color color, float& orientation);
    // Scratch kept between shapes, so a frame of thousands allocates nothing.
    std::vector<Vec2> normals_;
    std::vector<int> inner_;
    std::vector<float> uniformWidths_;
    std::vector<Color> uniformColors_;
    struct StrokeScratch {
        std::vector<Vec2> p, segNormal, normalAt;
        std::vector<float> w, halfCore, halfOuter;
        std::vector<Color> col, core;
        std::vector<int> base;
    } s_;
    // The triangles of a simple polygon, as corner indices.
    static void EarClip(std::span<const Vec2> points, float orientation, std::vector<int>& out);
    struct Ears {
        std::vector<Vec2> points;  // the outline in pixels, to tell a hash's twins apart
        std::vector<int> triangles;
    };
    std::unordered_map<std::uint64_t, Ears> ears_, oldEars_;  // this frame's and the last one's
    void AddCap(Vec2 center, Vec2 normal, Vec2 forward, float halfCore, float halfOuter, Color core,
                Color edge, int segments);
};

// Points along arcs and curves, at a spacing that keeps the chord error near
// `tolerance` pixels.
int ArcSegments(float radiusPixels, float angleRadians, float tolerance);

}  // namespace knot
