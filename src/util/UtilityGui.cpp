/*
 * Hands the mouse or touch positions of the moment to the event system, keeping no state between
 * calls.
 */
#include "util/UtilityGui.h"

#include "engine/gui/EventSystem.h"
#include "engine/platform/Input.h"

namespace knot::Utility {

bool IsPointerOverUIObject() {
    return EventSystem::IsPointerOverGameObject(Input::mousePosition());
}

bool IsPointerOverUIObjectForSeveralTouch() {
    for (const Touch& t : Input::touches())
        if (EventSystem::IsPointerOverGameObject(t.position)) return true;
    return false;
}

bool IsSecondTouchOverUIObject() {
    // Index 1 exists only once two touches are down, so the count is tested first.
    if (Input::touchCount() < 2) return false;
    return EventSystem::IsPointerOverGameObject(Input::GetTouch(1).position);
}

}  // namespace knot::Utility
