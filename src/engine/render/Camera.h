#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

#include <vector>

namespace knot {

// An orthographic 2D camera looking along +z. Screen positions are pixels of
// the drawable with the origin at the bottom-left; viewport positions run
// from 0 to 1 across it. The main camera is the active one tagged "MainCamera".
class Camera : public Component {
  public:
    float orthographicSize = 5;  // half the view's height in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int depth = 0;

    static Camera* main();
    // Takes the main-camera role: this object is tagged "MainCamera" and every
    // other camera that carried the tag goes back to "Untagged".
    void SetAsMain();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras() { return enabled_; }

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    float aspect() const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;

    // World units per screen pixel along each axis; the picture is never stretched.
    float pixelsPerUnit() const;
    // World to pixels of a `width` x `height` target with the origin at the
    // top-left and y down, as the rasterisers want it.
    Affine2 WorldToPixelMatrix(int width, int height) const;
    static void ResetRegistry() { enabled_.clear(); }

  private:
    static inline std::vector<Camera*> enabled_;
};

}  // namespace knot
