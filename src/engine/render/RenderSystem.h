#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareRenderer.h"

namespace knot {

class Renderer;

// Draws every enabled renderer through the main camera once a frame, into a
// DrawList that a backend presents; without a backend (headless) the list is
// kept for screenshots. With no main camera the frame is black.
class RenderSystem : public EngineSystem {
  public:
    struct Stats {
        int renderers = 0;  // drawn this frame
        int culled = 0;     // outside the view
        int masks = 0;
        int triangles = 0;
    };

    void Render() override;
    void SetBackend(RenderBackend* backend) { backend_ = backend; }

    const DrawList& lastFrame() const { return frame_; }
    const Stats& stats() const { return stats_; }
    // The last frame rasterised on the CPU, at the drawable's size.
    Image Capture();

    // Builds one frame into `out` without presenting it.
    void BuildFrame(DrawList& out);

  private:
    DrawList frame_;
    Stats stats_;
    RenderBackend* backend_ = nullptr;
    SoftwareRenderer software_;
    struct SortKey {
        int order;
        float z;
        std::uint64_t sequence;
        Renderer* renderer;
    };
    std::vector<SortKey> order_;
};

}  // namespace knot
