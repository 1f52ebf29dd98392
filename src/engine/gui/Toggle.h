#pragma once
#include "engine/core/EventList.h"
#include "engine/gui/Selectable.h"

namespace knot {

// A switch flipped by a click; `graphic` (the check mark) shows while it is on.
class Toggle : public Selectable, public IPointerClickHandler {
  public:
    Ref<Graphic> graphic;
    EventList<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& e) override;
    void LateUpdate() override;

  private:
    bool isOn_ = true;
};

}  // namespace knot
