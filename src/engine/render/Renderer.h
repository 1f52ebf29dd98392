#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"

namespace knot {

class Camera;

// What a renderer draws with: the frame's draw list and the camera's mapping
// from world units to pixels of the drawable (origin top-left).
struct RenderContext {
    DrawList& list;
    Affine2 worldToPixel;
    float pixelsPerUnit = 1;
    float tolerance = 0.25f;  // curve flattening error in pixels, from the quality level
    Color ambient = Color::White();

    Vec2 ToPixel(Vec3 world) const {
        Vec3 p = worldToPixel.Apply(world);
        return {p.x, p.y};
    }
    // Colour as lit by the ambient light.
    Color Lit(Color c) const { return {c.r * ambient.r, c.g * ambient.g, c.b * ambient.b, c.a}; }
};

// Base of everything drawn in the world; its bounds are world-space. The
// render system draws enabled renderers by sorting order, then far to near
// (larger z first), then in the order they were enabled.
class Renderer : public Component {
  public:
    int sortingOrder = 0;
    MaskInteraction maskInteraction = MaskInteraction::None;

    virtual Bounds bounds() const { return {transform().position(), {}}; }
    // Appends this frame's triangles in pixels; called only while active and enabled.
    virtual void Draw(RenderContext&) {}

    ~Renderer() override;
    // Subclasses that override these call them first.
    void OnEnable() override;
    void OnDisable() override;

    static const std::vector<Renderer*>& enabledRenderers() { return enabled_; }
    static void ResetRegistry();
    std::uint64_t enableOrder() const { return enableOrder_; }

  private:
    static inline std::vector<Renderer*> enabled_;
    static inline std::uint64_t nextOrder_ = 0;
    std::uint64_t enableOrder_ = 0;
};

// World-space box around a local box under a transform.
Bounds TransformBounds(const Affine2& m, const Bounds& local);
// Outline of a sprite's shape in its local space, flattened for a given
// size on screen.
void SpriteOutline(const Sprite& sprite, float pixelsPerUnit, float tolerance, std::vector<Vec2>& out);
// The same outline placed in pixels by `toPixel`, flattened for the larger
// on-screen axis so a stretched circle stays round enough. `local` is scratch.
void SpriteOutlineInPixels(const Sprite& sprite, const Affine2& toPixel, float tolerance,
                           std::vector<Vec2>& local, std::vector<Vec2>& pixels);

}  // namespace knot
