#pragma once
#include "engine/core/EventList.h"
#include "engine/gui/Selectable.h"

namespace knot {

// Runs `onClick` when pressed and released on it while interactable.
class Button : public Selectable, public IPointerClickHandler {
  public:
    EventList<> onClick;

    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace knot
