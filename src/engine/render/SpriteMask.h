#pragma once
#include "engine/render/Renderer.h"

namespace knot {

// A shape that is never seen itself: renderers whose maskInteraction is
// VisibleInsideMask show only where a mask covers them, VisibleOutsideMask
// only where none does (a dark overlay with a hole around what to look at).
class SpriteMask : public Renderer {
  public:
    Sprite sprite = Sprite::Box({1, 1});

    static const std::vector<SpriteMask*>& enabledMasks() { return masks_; }
    static void ResetRegistry() { masks_.clear(); }

    ~SpriteMask() override;
    void OnEnable() override;
    void OnDisable() override;
    Bounds bounds() const override;
    // Draws into the frame's mask.
    void Draw(RenderContext& ctx) override;

  private:
    static inline std::vector<SpriteMask*> masks_;
    std::vector<Vec2> local_, pixels_;
};

}  // namespace knot
