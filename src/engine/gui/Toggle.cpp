/*
 * Holds an on/off state that clicks flip while input is allowed, notifies listeners only of real
 * changes, and shows or hides the graphic in LateUpdate.
 */
#include "engine/gui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/gui/Graphic.h"

namespace knot {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

}  // namespace knot
