/*
 * Tracks whether a control is held down and tints its target graphic each LateUpdate to match its
 * state.
 */
#include "engine/gui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/gui/CanvasGroup.h"
#include "engine/gui/Graphic.h"

namespace knot {

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableAt(transform());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

// Clears without asking IsInteractable, so a control disabled while held doesn't stay pressed.
void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}

void Selectable::OnDisable() {
    pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->SetTint(colors.normalColor);
}

void Selectable::LateUpdate() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // The disabled colour wins over a press still in progress.
    if (!IsInteractable())
        g->SetTint(colors.disabledColor);
    else
        g->SetTint(pressed_ ? colors.pressedColor : colors.normalColor);
}

}  // namespace knot
