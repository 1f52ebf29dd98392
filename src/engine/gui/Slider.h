#pragma once
#include "engine/core/EventList.h"
#include "engine/gui/Selectable.h"

namespace knot {

class RectTransform;

// A value between `minValue` and `maxValue` set by pressing or dragging
// along the slider, left to right (or bottom to top). `fillRect` stretches
// from the start to the value and `handleRect` sits at it; both are laid out
// inside their parents' boxes, which are also the track the pointer is
// measured against.
class Slider : public Selectable, public IDragHandler {
  public:
    enum class Direction { LeftToRight, BottomToTop };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    EventList<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds with whole numbers); tells the listeners when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void LateUpdate() override;

  private:
    float Clamp(float v) const;
    void SetFromPointer(Vec2 screen);
    void UpdateVisuals();

    float value_ = 0;
};

}  // namespace knot
