#pragma once
#include "engine/core/Object.h"
#include "ui/UIPage.h"

namespace knot {

class TextBoxLerpValue;

// The skin shop of the main scene, opened from the main menu and the win
// screen: the player's coins on its own counter and one UISkinButton per skin.
class UIShop : public UIPage {
  public:
    Ref<UIPage> UINotEnoughMoneyMassage;
    static inline Ref<UIShop> Instance;
    Ref<TextBoxLerpValue> MoneybartextShop;

    void Awake() override;
    // Becomes the menu's shop page, which the menu closes when a level starts
    // or the main menu opens, unless the layout named another.
    void Start() override;
    // Every opening is reported; closing also closes the not-enough-money
    // message. Either way the counter shows the coins at once.
    void ShowHide(bool show) override;
};

}  // namespace knot
