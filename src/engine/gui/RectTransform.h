#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace knot {

// A box laid out inside its parent's box. The anchors pick a point or a
// stretch of the parent's rectangle (0 to 1 on each axis); the pivot is the
// point of this box, as a fraction of its size, that sits at the anchor
// point plus `anchoredPosition`; `sizeDelta` is the size beyond the anchors'
// stretch. Units are canvas units: screen pixels divided by the canvas scale.
// The layout writes the object's Transform position; a tween that moves the
// Transform instead is read back into `anchoredPosition` at the next layout.
class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    enum class Axis { Horizontal, Vertical };

    // This box in its own local space, the pivot at the origin.
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels
    // (origin bottom-left) for a box on a canvas. Lays out this box's
    // ancestors first, so the answer is current.
    void GetWorldCorners(Vec3 (&corners)[4]) const;
    // Sets sizeDelta so the box is `size` long on `axis` with its anchors as they are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors and offsets that make the box fill its parent.
    void Stretch();

    // Places the Transform from the fields above (or takes a direct move of
    // the Transform into anchoredPosition first).
    void Apply();
    // The same inside a parent box already known; returns this box's rect.
    Rect ApplyIn(const Rect& parent);
    // The rect the last layout found: cheap, for drawing and rays right after one.
    const Rect& laidOutRect() const { return laidOut_; }
    // The parent's box in the parent's local space: a RectTransform's rect, a
    // canvas's screen, or an empty box at the origin.
    static Rect ParentRect(const Transform& t);

  private:
    Rect laidOut_;
    Vec3 written_;
    bool hasWritten_ = false;
};

}  // namespace knot
