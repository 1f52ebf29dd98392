#pragma once
#include <deque>
#include <vector>

#include "engine/render/Renderer.h"

namespace knot {

// A ribbon behind a moving object: a point is left every `minVertexDistance`
// of travel and lives `time` seconds of game time. Width and colour run from
// the start values at the head to the end values at the tail.
class TrailRenderer : public Renderer {
  public:
    float time = 5;
    float startWidth = 0.1f, endWidth = 0;
    Color startColor = Color::White(), endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    int numCapVertices = 0;

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }

    void OnEnable() override;
    void LateUpdate() override;
    Bounds bounds() const override;
    void Draw(RenderContext& ctx) override;

  private:
    struct Point {
        Vec3 position;
        double born;
    };
    void Expire();

    std::deque<Point> points_;  // oldest first
    std::vector<Vec3> world_;
    std::vector<Vec2> pixels_;
    std::vector<float> widths_;
    std::vector<Color> colors_;
};

}  // namespace knot
