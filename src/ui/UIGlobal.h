#pragma once
#include <string>

#include "engine/core/Object.h"
#include "ui/UIPage.h"

namespace knot {

class Text;
class TextBoxLerpValue;

// The main menu's top bar: the coin counter, the version text and the
// not-enough-money message.
class UIGlobal : public UIPage {
  public:
    static inline Ref<UIGlobal> Instance;

    Ref<TextBoxLerpValue> moneyTopBarText;
    Ref<Text> versiontext;
    Ref<UIPage> messageNotEnoughMoney;

    void Awake() override;
    // What `versiontext` says; the layout sizes the text's backing to it.
    static std::string VersionText();
    // Shows `amount`, counting to it over two seconds when `lerp`.
    virtual void SetMoneyBar(int amount, bool lerp);
    void ShowmessageNotEnoughMoney();
};

}  // namespace knot
