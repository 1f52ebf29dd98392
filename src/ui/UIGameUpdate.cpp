/*
 * Drives the update page through its button, loading mark and failure message. A press locks the
 * button and shows the mark; ShowUpdateFailedMassage reverses both so the player can try again.
 */
#include "ui/UIGameUpdate.h"

#include "engine/core/GameObject.h"
#include "engine/gui/Button.h"
#include "engine/gui/Text.h"
#include "services/GoogleUpdateManager.h"
#include "services/MyFireBaseRemoteStuff.h"

namespace knot {

void UIGameUpdate::Awake() {
    UIPage::Awake();
    Instance = this;
    if (GameObject* l = loading.get()) l->SetActive(false);
}

void UIGameUpdate::ShowHide(bool show) {
    UIPage::ShowHide(show);
    // The failure message is a page of its own, so it has to be closed along with this one.
    if (!show) {
        if (UIPage* m = uigameupdateMassage.get()) m->ShowHide(false);
        return;
    }
    if (Text* t = updatetextinfo.get())
        if (MyFireBaseRemoteStuff* remote = MyFireBaseRemoteStuff::Instance.get())
            t->text = remote->NewVerTextInfo;
    if (Button* b = updateButton.get()) b->interactable = true;
}

void UIGameUpdate::UpdateGameButton() {
    if (GameObject* l = loading.get()) l->SetActive(true);
    // One update at a time: the button comes back if this one fails.
    if (Button* b = updateButton.get()) b->interactable = false;
    // Called last, so that a failure reported from within this call would still leave the button
    // enabled and the mark hidden.
    if (GoogleUpdateManager* updater = GoogleUpdateManager::Instance.get()) updater->UpdateGame();
}

void UIGameUpdate::ShowUpdateFailedMassage() {
    if (UIPage* m = uigameupdateMassage.get()) m->ShowHide(true);
    if (Button* b = updateButton.get()) b->interactable = true;
    if (GameObject* l = loading.get()) l->SetActive(false);
}

}  // namespace knot
