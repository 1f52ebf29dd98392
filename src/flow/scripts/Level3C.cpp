/*
 * Shows a hint object once, a frame after the super-slow phase is first seen, and hides it on a
 * rope preview or when no ropes are left.
 */
#include "flow/scripts/Level3C.h"

#include "engine/core/GameObject.h"
#include "flow/scripts/LevelScript.h"
#include "rope/RopePreviewManager.h"

namespace knot {

void Level3C::Awake() {
    ShowHowTo(false);
}

void Level3C::Update() {
    if (onetime && LevelScript::State() == LevelStates::PlayingSuperSlowTime) {
        onetime = false;
        StartSequence(showNextFrame());
    }
    RopePreviewManager* preview = RopePreviewManager::Instance.get();
    // Tested on each frame, so it also hides a hint that appeared while a preview was already
    // showing.
    if ((preview && preview->IsShowingPreview()) || LevelScript::RopesLeft() == 0) ShowHowTo(false);
}

Sequence Level3C::showNextFrame() {
    co_await NextFrame{};
    ShowHowTo(true);
}

void Level3C::ShowHowTo(bool show) {
    if (Component* h = howto.get()) h->gameObject().SetActive(show);
}

}  // namespace knot
