/*
 * Passes a pointer click on to onClick, dropping it when not interactable.
 */
#include "engine/gui/Button.h"

namespace knot {

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace knot
