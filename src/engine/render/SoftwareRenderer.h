#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Bitmap.h"
#include "engine/render/DrawList.h"

namespace knot {

// Rasterises a DrawList on the CPU: headless runs, screenshots and tests.
// Fixed-point edges with a top-left rule, so triangles that share an edge
// cover each pixel exactly once and half-transparent fills show no seams.
//
// Consecutive frames mostly begin alike (the sky, the scenery); the image
// after the triangles a frame shares with the one before is kept, and the
// next frame that begins with the same triangles starts from it.
class SoftwareRenderer {
  public:
    Bitmap Render(const DrawList& list);

  private:
    void Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, const DrawCommand& cmd);

    // A triangle of the list, in drawing order.
    struct Drawn {
        int a, b, c, command;
    };

    int width_ = 0, height_ = 0;
    std::uint8_t* color_ = nullptr;  // the image being drawn, straight RGBA
    std::vector<float> mask_;        // mask coverage per pixel
    std::vector<Drawn> order_;
    // Per triangle, a hash of its corners and its run's state: two frames
    // agree as far as these do (a false match is a 1 in 2^64 chance).
    std::vector<std::uint64_t> keys_, lastKeys_, vertexKeys_;
    Bitmap cached_;  // the image after the first cachedCount_ triangles of the last frame
    std::size_t cachedCount_ = 0;
    int cachedWidth_ = 0, cachedHeight_ = 0;
    Color32 cachedClear_;
};

}  // namespace knot
