#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The main menu's page switcher. The game flow opens and closes menus
// through these operations; the menu pages build on them.
class UIMainMenuManager : public Component {
  public:
    static inline Ref<UIMainMenuManager> Instance;

    void Awake() override { Instance = this; }
    virtual void StartLevel() {}
    virtual void ShowMainMenu() {}
    virtual void ShowLoading(bool /*show*/) {}
    // The page that says no rewarded advert is ready.
    virtual void ShowUINoRewardAdMassage() {}
};

}  // namespace knot
