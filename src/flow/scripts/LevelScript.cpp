/*
 * Gives level scripts a null-tolerant view of the level in play, with helpers for placing objects
 * and switching knobs. The queries go through LevelManager::Instance on each call and store
 * nothing, so a script may ask in any frame, even before a level is live. Showing a knob reads the
 * phase through the same queries.
 */
#include "flow/scripts/LevelScript.h"

#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/RectTransform.h"
#include "engine/physics/Collider2D.h"
#include "flow/LevelManager.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"

namespace knot::LevelScript {

// -1 keeps a missing manager apart from 0, which means that no ropes are left.
int RopesLeft() {
    LevelManager* lm = LevelManager::Instance.get();
    RopeManager* rm = lm ? lm->CurrentRopeManager.get() : nullptr;
    return rm ? rm->RopeCount : -1;
}

LevelStates State() {
    LevelManager* lm = LevelManager::Instance.get();
    return lm ? lm->LevelState() : LevelStates::StartingScene;
}

bool HasLevel() {
    return static_cast<bool>(LevelManager::Instance);
}

void SetShown(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

// The nearest Canvas at or above the object gives the scale: at 0.5, an offset of {0, 100} moves
// it 50 pixels; with no canvas the offset counts as plain pixels.
void MoveToScreenPoint(GameObject& object, Vec2 screen, Vec2 layoutOffset) {
    Canvas* canvas = nullptr;
    for (Transform* t = &object.transform(); t && !canvas; t = t->parent())
        canvas = t->gameObject().GetComponent<Canvas>();
    RectTransform* box = object.GetComponent<RectTransform>();
    // Laid out before and after the move, so the move becomes the box's place
    // even before its canvas has drawn once.
    if (canvas) canvas->PlaceOnScreen();
    if (box) box->Apply();
    const float scale = canvas ? canvas->scaleFactor : 1;
    object.transform().SetPosition({screen.x + layoutOffset.x * scale, screen.y + layoutOffset.y * scale, 0});
    const Vec3 local = object.transform().localPosition();
    // World z was set to 0 above, which under a parent at another depth leaves a local z; this
    // clears it.
    object.transform().SetLocalPosition({local.x, local.y, 0});
    if (box) box->Apply();
}

}  // namespace knot::LevelScript

namespace knot::KnobVisibility {

// A knob without a touch circle is judged by its component alone.
bool IsShown(const Connectable& c) {
    const Collider2D* touch = c.circleCollider.get();
    return c.isActiveAndEnabled() && (!touch || touch->enabled());
}

void Hide(Connectable& c) {
    c.showVisuals(false);
    c.SetEnabled(false);
    if (Collider2D* touch = c.circleCollider.get()) touch->SetEnabled(false);
}

void Show(Connectable& c) {
    c.SetEnabled(true);
    if (Collider2D* touch = c.circleCollider.get()) touch->SetEnabled(true);
    // A knob marks only where a rope may still go.
    c.showVisuals(!c.UsedUp && LevelScript::State() == LevelStates::PlayingSuperSlowTime);
}

}  // namespace knot::KnobVisibility
