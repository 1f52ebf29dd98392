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

// Drawn after the world, in pixels of the drawable (origin top-left, y down),
// untouched by the camera and the ambient light: interface canvases.
class RenderLayer {
  public:
    virtual ~RenderLayer() = default;
    // Lower first; equal orders keep the order they were added in.
    virtual int layerOrder() const { return 0; }
    virtual void DrawLayer(DrawList& list) = 0;
};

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
    // Without a backend nobody looks at most frames: a headless run that
    // takes no screenshot clears this and spares the tessellation.
    bool drawEveryFrame = true;
    // Builds the coming frame even when drawEveryFrame is off.
    void DrawNextFrame() { drawNext_ = true; }
    // The system does not own layers; remove one before it is deleted.
    void AddLayer(RenderLayer* layer);
    void RemoveLayer(RenderLayer* layer);

    const DrawList& lastFrame() const { return frame_; }
    const Stats& stats() const { return stats_; }
    // The last frame drawn, rasterised on the CPU at the drawable's size.
    Image Capture();

    // Builds one frame into `out` without presenting it.
    void BuildFrame(DrawList& out);

  private:
    void DrawLayers(DrawList& out);

    DrawList frame_;
    Stats stats_;
    RenderBackend* backend_ = nullptr;
    bool drawNext_ = false;
    SoftwareRenderer software_;
    struct SortKey {
        int order;
        float z;
        std::uint64_t sequence;
        Renderer* renderer;
    };
    std::vector<SortKey> order_;
    std::vector<RenderLayer*> layers_;
    std::vector<RenderLayer*> layerOrder_;
};

}  // namespace knot
