/*
 * Shifts the face down when its button is pressed and back up on release.
 */
#include "ui/ButtonFace.h"

#include "engine/gui/RectTransform.h"
#include "engine/gui/Selectable.h"

namespace knot {

void ButtonFace::LateUpdate() {
    Selectable* b = button.get();
    RectTransform* f = face.get();
    if (!b || !f) return;
    const bool sink = b->isPressed() && b->IsInteractable();
    // Moving only on a change makes the relative shifts cancel: with raise 12, down 7.2, then up
    // 7.2.
    if (sink == sunk_) return;
    sunk_ = sink;
    f->anchoredPosition.y += sink ? -raise * 0.6f : raise * 0.6f;
}

}  // namespace knot
