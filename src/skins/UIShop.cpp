/*
 * Keeps the shop's coin counter and its message page in step with opening and closing. Awake
 * publishes the instance through which the skin buttons reach both, and Start offers the page to
 * the main menu.
 */
#include "skins/UIShop.h"

#include "flow/GameManager.h"
#include "services/AnalyticsEvents.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/UIMainMenuManager.h"

namespace knot {

void UIShop::Awake() {
    UIPage::Awake();
    Instance = this;
}

void UIShop::Start() {
    UIMainMenuManager* menu = UIMainMenuManager::Instance.get();
    if (menu && !menu->uiShop) menu->uiShop = this;
}

void UIShop::ShowHide(bool show) {
    UIPage::ShowHide(show);
    if (show)
        AnalyticsEvents::SkinShopOpened();
    else if (UIPage* message = UINotEnoughMoneyMassage.get())
        message->ShowHide(false);
    GameManager* gm = GameManager::Instance.get();
    if (TextBoxLerpValue* counter = MoneybartextShop.get(); counter && gm)
        counter->SetStartValue(gm->GetCurrentMoney());
}

}  // namespace knot
