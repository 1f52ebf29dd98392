/*
 * Drives one shop entry: Update copies ownership and the worn skin into the widgets, and a click
 * takes one of three paths. An owned skin is worn at once, a coin purchase passes Price and the
 * balance check, and an advert skin waits for rewardAdFinishedSkin. Both ways of getting a skin
 * end in SkinManager::BuySkinAndUse, which records it and dresses the registered components.
 */
#include "skins/UISkinButton.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Text.h"
#include "engine/gui/Toggle.h"
#include "flow/GameManager.h"
#include "services/AnalyticsEvents.h"
#include "services/MaxMeditation.h"
#include "skins/SkinManager.h"
#include "skins/UIShop.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/UIGlobal.h"

namespace knot {

void UISkinButton::Update() {
    SkinManager* skins = SkinManager::Instance.get();
    if (!skins) return;
    const bool owned = skins->HasSkin(skin);
    if (Toggle* toggle = toggleInUse.get()) {
        if (toggle->gameObject().activeSelf() != owned) toggle->gameObject().SetActive(owned);
        // Written every frame, so it must not notify: listeners would take it for a click by the
        // player.
        toggle->SetIsOnWithoutNotify(skins->GetCurrentSkin() == skin);
    }
    if (GameObject* get = buttonGet.get(); get && get->activeSelf() == owned) get->SetActive(!owned);
}

void UISkinButton::ClickOnSkin() {
    SkinManager* skins = SkinManager::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    if (!skins || !gm || skins->GetCurrentSkin() == skin) return;
    if (skins->HasSkin(skin)) {
        skins->SetCurrentSkinAndUse(skin);
        return;
    }
    // Tested before the price is read, so an advert skin needs no valid PriceText.
    if (GetByRewardAd) {
        getSkinByRewardAd();
        return;
    }
    std::optional<int> price = Price();
    if (!price) return;
    // BuySkinAndUse takes the coins without looking at the balance, so this is where a shortage is
    // stopped. Having exactly the price is enough: 500 coins buy a skin for 500 and leave 0.
    if (gm->GetCurrentMoney() < *price) {
        UIShop* shop = UIShop::Instance.get();
        if (UIPage* message = shop ? shop->UINotEnoughMoneyMassage.get() : nullptr) message->ShowHide(true);
        return;
    }
    getSkinByCoins(*price);
}

std::optional<int> UISkinButton::Price() const {
    // A missing Text reads as an empty string and is refused like any other bad price.
    const Text* text = PriceText.get();
    const std::string shown = text ? text->text : std::string();
    // Digits only: a sign or a stray character must not turn a purchase into a gift of coins.
    bool plain = !shown.empty() && shown.size() <= 9;
    for (char c : shown)
        plain = plain && c >= '0' && c <= '9';
    if (!plain) {
        Log::Error("the price of skin ", ToString(skin), " in the shop is \"", shown,
                   "\", not a plain whole number; it cannot be bought");
        return std::nullopt;
    }
    // At most nine digits get here, so the largest value, 999999999, fits a 32-bit int and stoi
    // cannot throw. Leading zeros are harmless: 007 gives 7.
    return std::stoi(shown);
}

// Uses both managers without a null test, relying on ClickOnSkin having made it. The balance is
// read after the purchase, so both counters move to what is left.
void UISkinButton::getSkinByCoins(int price) {
    SkinManager::Instance->BuySkinAndUse(skin, price);
    const int coins = GameManager::Instance->GetCurrentMoney();
    UIShop* shop = UIShop::Instance.get();
    if (TextBoxLerpValue* counter = shop ? shop->MoneybartextShop.get() : nullptr)
        counter->LerpValue(coins, 2);
    // The top bar under the shop shows the same coins once the shop closes.
    if (UIGlobal* bar = UIGlobal::Instance.get()) bar->SetMoneyBar(coins, false);
    AnalyticsEvents::BuySkinByCoin(ToString(skin));
}

void UISkinButton::getSkinByRewardAd() {
    MaxMeditation* ads = MaxMeditation::Instance.get();
    if (!ads) return;
    // Drops listeners left by earlier clicks, on this button or another; otherwise one finished
    // advert could grant several skins.
    ads->OnRewardAdCompleted.RemoveAllListeners();
    ads->OnRewardAdCompleted.AddListener(Ref<UISkinButton>(this), &UISkinButton::rewardAdFinishedSkin);
    AnalyticsEvents::PressedGetSkinByRewardAd(ToString(skin));
    ads->ShowRewardedAd();
}

void UISkinButton::rewardAdFinishedSkin(int value) {
    if (value != 5 && value != 0) return;
    SkinManager* skins = SkinManager::Instance.get();
    if (!skins) return;
    // Hides the get part at once instead of waiting for the next Update.
    if (GameObject* get = buttonGet.get()) get->SetActive(false);
    // With price 0 the balance stays as it is, and a skin that became owned in the meantime is
    // simply worn.
    skins->BuySkinAndUse(skin, 0);
    AnalyticsEvents::RecievedSkinByRewardAd(ToString(skin));
}

}  // namespace knot
