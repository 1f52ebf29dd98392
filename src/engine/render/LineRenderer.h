#pragma once
#include <span>
#include <vector>

#include "engine/render/Renderer.h"

namespace knot {

// A polyline through `positions`: width and colour run from the start values
// at the first point to the end values at the last, by length along the line.
// With `smooth`, the line passes through the points on a curve whose
// fineness follows the quality level.
class LineRenderer : public Renderer {
  public:
    bool useWorldSpace = true;  // else positions are local to the transform
    bool loop = false;
    bool smooth = false;
    float startWidth = 0.1f, endWidth = 0.1f, widthMultiplier = 1;
    Color startColor = Color::White(), endColor = Color::White();
    int numCapVertices = 0;  // > 0 rounds the ends

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing fills new points with the last one (or the origin).
    void SetPositionCount(int count);
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
    // Copies into the line's own storage: a line redrawn every frame keeps its allocation.
    void AssignPositions(std::span<const Vec3> positions) {
        positions_.assign(positions.begin(), positions.end());
    }
    const std::vector<Vec3>& positions() const { return positions_; }

    Bounds bounds() const override;
    void Draw(RenderContext& ctx) override;

  private:
    std::vector<Vec3> positions_;
    std::vector<Vec3> smoothed_, world_;  // per-frame scratch, kept to spare the allocations
    std::vector<Vec2> points_;
    std::vector<float> widths_;
    std::vector<Color> colors_;
};

// Shared by lines and trails: draws a world-space polyline whose width (world
// units) and colour go from `start` at the first point to `end` at the last.
void DrawGradientLine(RenderContext& ctx, std::span<const Vec3> world, float startWidth, float endWidth,
                      Color startColor, Color endColor, bool closed, int capVertices,
                      std::vector<Vec2>& points, std::vector<float>& widths, std::vector<Color>& colors);

// Points of a Catmull-Rom curve through `in`, `subdivisions` extra per segment.
void SmoothPolyline(std::span<const Vec3> in, int subdivisions, bool closed, std::vector<Vec3>& out);

}  // namespace knot
