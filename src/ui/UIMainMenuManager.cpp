#include "ui/UIMainMenuManager.h"

#include "flow/GameManager.h"
#include "ui/UIPage.h"

namespace knot {
namespace {

void ShowPage(const Ref<UIPage>& page, bool show) {
    if (UIPage* p = page.get()) p->ShowHide(show);
}

}  // namespace

void UIMainMenuManager::Awake() {
    Instance = this;
}

void UIMainMenuManager::Start() {
    // At launch the game goes straight into a level; the menu waits for the way back.
    GameManager* gm = GameManager::Instance.get();
    if (gm && !gm->JustOpenedTheGame) ShowMainMenu();
}

void UIMainMenuManager::ShowMainMenu() {
    ShowPage(uiGlobal, true);
    ShowPage(uiLevels, true);
    ShowPage(uiShop, false);
    ShowPage(uiNoRewardAdMassage, false);
    // One backdrop at a time, however often the menu is asked to open.
    // Under this object, so it lives in the main scene whichever scene is active.
    if (!backgroundstuff && backgroundstuffPrefab)
        backgroundstuff = backgroundstuffPrefab.Instantiate(&transform());
    ShowPage(uiGameupdate, false);
}

void UIMainMenuManager::StartLevel() {
    if (GameObject* b = backgroundstuff.get()) DestroyImmediate(b);
    backgroundstuff = nullptr;
    ShowPage(uiNoRewardAdMassage, false);
    ShowPage(uiShop, false);
    ShowPage(uiGlobal, false);
    ShowPage(uiLevels, false);
    ShowPage(uiLoading, true);
    ShowPage(uiGameupdate, false);
}

void UIMainMenuManager::ShowLoading(bool show) {
    ShowPage(uiLoading, show);
}

void UIMainMenuManager::ShowUINoRewardAdMassage() {
    ShowPage(uiNoRewardAdMassage, true);
}

}  // namespace knot
