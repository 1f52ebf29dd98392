/*
 * Fills in the top bar's version text, passes coin amounts to its counter and opens the
 * not-enough-money message; a reference left unset is skipped.
 */
#include "ui/UIGlobal.h"

#include "engine/gui/Text.h"
#include "engine/platform/Application.h"
#include "ui/TextBoxLerpValue.h"

namespace knot {

void UIGlobal::Awake() {
    UIPage::Awake();
    Instance = this;
    if (Text* t = versiontext.get()) t->text = VersionText();
}

std::string UIGlobal::VersionText() {
    return "ver   " + Application::version();
}

void UIGlobal::SetMoneyBar(int amount, bool lerp) {
    TextBoxLerpValue* counter = moneyTopBarText.get();
    if (!counter) return;
    if (lerp)
        counter->LerpValue(amount, 2);
    else
        counter->SetStartValue(amount);
}

void UIGlobal::ShowmessageNotEnoughMoney() {
    // Only opens the message; nothing in this class hides it again.
    if (UIPage* m = messageNotEnoughMoney.get()) m->ShowHide(true);
}

}  // namespace knot
