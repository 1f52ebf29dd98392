/*
 * Runs the menu's own buttons and checks every frame whether the play label and the shop button
 * still fit the game's state. NextLevelToPlay serves both the label and PlayNext, so the two
 * follow the same rule. The managers are looked up at each use, not kept.
 */
#include "ui/UIMenuHome.h"

#include <string>

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Text.h"
#include "flow/GameManager.h"
#include "ui/UIMainMenuManager.h"
#include "ui/UIPage.h"

namespace knot {

int UIMenuHome::NextLevelToPlay() {
    GameManager* gm = GameManager::Instance.get();
    int last = gm ? gm->GetLastUnlockedLevelNum(0) : -1;
    // Covers a missing GameManager and any result below 1.
    return last < 1 ? 1 : last;
}

void UIMenuHome::Update() {
    const int next = NextLevelToPlay();
    // The text is rebuilt only when the level changes; shownLevel_ starts at -1, which
    // NextLevelToPlay cannot return, so the first Update fills the label.
    if (next != shownLevel_) {
        shownLevel_ = next;
        if (Text* t = playLevelText.get()) t->text = "Level " + std::to_string(next);
    }
    UIMainMenuManager* menu = UIMainMenuManager::Instance.get();
    const bool hasShop = menu && menu->uiShop;
    if (GameObject* b = shopButton.get(); b && b->activeSelf() != hasShop) b->SetActive(hasShop);
}

void UIMenuHome::PlayNext() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonClick1();
    if (GameManager* gm = GameManager::Instance.get()) gm->LoadLevel(std::to_string(NextLevelToPlay()));
}

void UIMenuHome::OpenShop() {
    UIMainMenuManager* menu = UIMainMenuManager::Instance.get();
    UIPage* shop = menu ? menu->uiShop.get() : nullptr;
    if (!shop) return;
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonClick1();
    shop->ShowHide(true);
}

void UIMenuHome::ShowSettings() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonClick1();
    if (UIPage* p = settingsPage.get()) p->ShowHide(true);
}

}  // namespace knot
