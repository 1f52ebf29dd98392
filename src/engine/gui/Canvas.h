#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/ScreenOverlay.h"

namespace knot {

class Graphic;

// A screen-space surface for the interface: it covers the screen, draws the
// graphics below it in hierarchy order (parents first) above the world, and
// canvases draw by `sortingOrder`, then in the order they were enabled. A
// disabled canvas is hidden and takes no input. A canvas under another
// canvas is a canvas of its own; its branch is not part of the outer one.
// World positions under a canvas are screen pixels, origin bottom-left.
class Canvas : public Component, public ScreenOverlay {
  public:
    int sortingOrder = 0;
    // Screen pixels per canvas unit; a CanvasScaler on the object sets it.
    float scaleFactor = 1;

    // One graphic as the last layout found it.
    struct Item {
        Graphic* graphic = nullptr;
        float alpha = 1;             // the canvas groups' alpha above it
        bool blocksRaycasts = true;  // no group above it lets rays through
        bool clipped = false;
        Rect clip;  // screen pixels, origin bottom-left, when clipped
    };

    // The screen in canvas units, centred on the canvas's origin.
    Rect rect() const;
    // Puts the canvas's Transform at the screen's centre at its scale.
    void PlaceOnScreen();
    // Lays out every box and layout group below the canvas and lists its graphics.
    void UpdateLayout();
    const std::vector<Item>& items() const { return items_; }

    // Lays out every enabled canvas now, as a frame would.
    static void ForceUpdateCanvases();
    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases() { return enabled_; }
    static void ResetRegistry() { enabled_.clear(); }

    void OnEnable() override;
    void OnDisable() override;
    int overlayOrder() const override { return sortingOrder; }
    void DrawOverlay(DrawList& list) override;

  private:
    void Walk(Transform& t, const Rect& parentRect, float alpha, bool blocks, bool clipped, Rect clip);

    std::vector<Item> items_;
    static inline std::vector<Canvas*> enabled_;
};

}  // namespace knot
