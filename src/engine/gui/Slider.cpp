/*
 * Keeps a value inside its range and the fill and handle rectangles in step with it. Presses and
 * drags enter through SetFromPointer, which turns a screen point into a fraction of the track and
 * hands it to SetNormalizedValue and then SetValue, where clamping, layout and notification
 * happen. LateUpdate applies the range and the visuals again, so direct writes to the public
 * fields take effect without a setter.
 */
#include "engine/gui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gui/RectTransform.h"

namespace knot {

float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN and infinity become the lower bound, since std::clamp cannot bring a NaN into range.
    v = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, a value of 7 gives -3
    // / -10 = 0.3.
    return maxValue == minValue ? 0 : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetFromPointer(Vec2 screen) {
    RectTransform* track = nullptr;
    // The handle's parent is tried before the fill's; the slider's own rectangle is the last
    // resort.
    for (const Ref<RectTransform>& r : {handleRect, fillRect})
        if (RectTransform* rt = r.get(); rt && rt->transform().parent())
            if ((track = rt->transform().parent()->gameObject().GetComponent<RectTransform>())) break;
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Vec3 corners[4];
    track->GetWorldCorners(corners);  // brings the track's placement up to date
    Vec3 local = track->transform().InverseTransformPoint(Vec3{screen.x, screen.y, 0});
    Rect r = track->rect();
    float t = direction == Direction::LeftToRight ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                                                  : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    // Written directly, so a value pulled in by changed bounds raises no event.
    value_ = Clamp(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool horizontal = direction == Direction::LeftToRight;
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = horizontal ? Vec2{t, 1} : Vec2{1, t};
        f->sizeDelta = {0, 0};
        f->anchoredPosition = {0, 0};
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = horizontal ? Vec2{t, 0} : Vec2{0, t};
        h->anchorMax = horizontal ? Vec2{t, 1} : Vec2{1, t};
        h->anchoredPosition = {0, 0};
    }
}

}  // namespace knot
