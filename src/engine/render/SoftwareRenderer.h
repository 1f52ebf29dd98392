#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Bitmap.h"
#include "engine/render/DrawList.h"

namespace knot {

// Rasterises a DrawList on the CPU: headless runs, screenshots and tests.
// Fixed-point edges with a top-left rule, so triangles that share an edge
// cover each pixel exactly once and half-transparent fills show no seams.
class SoftwareRenderer {
  public:
    Bitmap Render(const DrawList& list);

  private:
    void Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, const DrawCommand& cmd);

    int width_ = 0, height_ = 0;
    std::uint8_t* color_ = nullptr;  // the image being drawn, straight RGBA
    std::vector<float> mask_;        // mask coverage per pixel
};

}  // namespace knot
