#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace knot {

// Drawn in pixels of the drawable above the whole world, after every
// renderer: interface canvases. Overlays draw by `overlayOrder()`, then in the
// order they were shown. An overlay registers while it should draw.
class ScreenOverlay {
  public:
    virtual ~ScreenOverlay() { HideOverlay(); }
    virtual int overlayOrder() const = 0;
    virtual void DrawOverlay(DrawList& list) = 0;

    static const std::vector<ScreenOverlay*>& shownOverlays() { return shown_; }
    static void ResetRegistry() { shown_.clear(); }

  protected:
    void ShowOverlay();
    void HideOverlay();
    std::uint64_t showOrder() const { return showOrder_; }

  private:
    friend class RenderSystem;
    static inline std::vector<ScreenOverlay*> shown_;
    static inline std::uint64_t nextOrder_ = 0;
    std::uint64_t showOrder_ = 0;
    bool shownFlag_ = false;
};

}  // namespace knot
