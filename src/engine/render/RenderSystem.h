#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareRenderer.h"

namespace knot {

class Renderer;
class ScreenOverlay;

// Draws every enabled renderer through the main camera once a frame, into a
// DrawList that a backend presents; without a backend (headless) the list is
// kept for screenshots. With no main camera the world is black. Screen
// overlays (interface canvases) draw above the world.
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

    const DrawList& lastFrame() const { return frame_; }
    const Stats& stats() const { return stats_; }
    // The last frame drawn, rasterised on the CPU at the drawable's size.
    Bitmap Capture();
    // The scene as it stands now, drawn and rasterised, whatever frame was
    // drawn last: a picture of a moment found only after its frame ran.
    Bitmap CaptureNow();

    // Builds one frame into `out` without presenting it.
    void BuildFrame(DrawList& out);

  private:
    void DrawOverlays(DrawList& out);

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
    std::vector<ScreenOverlay*> overlays_;
};

}  // namespace knot
