#pragma once
#include "engine/core/EventList.h"
#include "engine/gui/EventSystem.h"

namespace knot {

class RectTransform;

// A view that drags its `content` (a child box of `viewport`, or of this
// object when there is no viewport) on the axes allowed, glides on after a
// release and slows down, and keeps the content covering the view: Clamped
// stops at the ends, Elastic lets it overshoot and springs back.
class ScrollRect : public Component, public IDragHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    EventList<Vec2> onValueChanged;

    Vec2 velocity;

    // 0 at the bottom end, 1 at the top end.
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float t);
    void StopMovement() { velocity = {}; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;

  private:
    RectTransform* View() const;
    // The content's and the view's boxes in the view's local space.
    bool Bounds(Rect& view, Rect& content);
    // How far the content must move to cover the view again.
    Vec2 Offset(Vec2 delta);
    void SetContentPosition(Vec2 p);

    bool dragging_ = false;
    Vec2 pointerStart_, contentStart_, prevPosition_;
    bool hasPrev_ = false;
};

}  // namespace knot
