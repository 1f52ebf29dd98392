/*
 * Shows a mission's price and sells it through the GameManager, which decides whether the purchase
 * succeeds. Refresh must have run before a click, since OnClickBuy charges the price stored there.
 * The owned look is applied either on refresh or right after a successful purchase.
 */
#include "ui/UIBuyMission.h"

#include <string>

#include "audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/gui/Image.h"
#include "engine/gui/Text.h"
#include "flow/GameManager.h"
#include "ui/UIGlobal.h"
#include "ui/UILevelButton.h"
#include "ui/UILevelButtonManager.h"

namespace knot {

void UIBuyMission::Start() {
    Refresh();
}

void UIBuyMission::Refresh() {
    UILevelButton* button = levelbutton.get();
    if (!button) return;
    if (UILevelButtonManager* list = UILevelButtonManager::Instance.get())
        price = list->GetMissionPrice(button->LevelTag());
    if (Text* t = priceText.get()) t->text = std::to_string(price);
    if (button->isOn) ShowOwned();
}

void UIBuyMission::ShowOwned() {
    if (Image* bg = playBtnBackground.get()) bg->color = ownedColor;
    // The lip is a darker shade of the face, with blue reduced a little less: the default green
    // 0.32, 1, 0.17 gives about 0.23, 0.72, 0.13.
    if (Image* lip = playBtnLip.get())
        lip->color = {ownedColor.r * 0.72f, ownedColor.g * 0.72f, ownedColor.b * 0.78f, ownedColor.a};
}

void UIBuyMission::OnClickBuy() {
    UILevelButton* button = levelbutton.get();
    GameManager* gm = GameManager::Instance.get();
    if (!button || !gm) return;
    // Checked before any coins are touched, so a second click on an owned mission costs nothing.
    if (gm->IsLevelUnlocked(button->LevelNum(), button->LevelPrefix())) return;
    if (price < 0) {
        // No price in the layout: never hand the mission out for nothing.
        Log::Error("UIBuyMission: mission ", button->LevelTag(), " has no price; it cannot be bought");
        return;
    }
    SoundManager* sound = SoundManager::Instance.get();
    if (!gm->BuyMission(button->LevelPrefix(), button->LevelNum(), price)) {
        if (UIGlobal* bar = UIGlobal::Instance.get()) bar->ShowmessageNotEnoughMoney();
        if (sound) sound->PlayButtonBack();
        return;
    }
    ShowOwned();
    if (sound) sound->PlayBuyMissionSI();
}

}  // namespace knot
