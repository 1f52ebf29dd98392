#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

namespace knot {

class UIPage;

// Switches the menu pages for the three moments outside a level: the main
// menu, a level being started, and loading. The menu's animated backdrop is
// made from `backgroundstuffPrefab` when the menu opens and destroyed when a
// level starts.
class UIMainMenuManager : public Component {
  public:
    static inline Ref<UIMainMenuManager> Instance;

    Ref<UIPage> uiGlobal;
    Ref<UIPage> uiLevels;
    Ref<UIPage> uiLoading;
    // The skin shop, when the game has one.
    Ref<UIPage> uiShop;
    Ref<UIPage> uiNoRewardAdMassage;
    Ref<UIPage> uiGameupdate;
    Prefab<GameObject> backgroundstuffPrefab;
    Ref<GameObject> backgroundstuff;

    void Awake() override;
    void Start() override;

    virtual void ShowMainMenu();
    virtual void StartLevel();
    virtual void ShowLoading(bool show);
    // The page that says no rewarded advert is ready.
    virtual void ShowUINoRewardAdMassage();
};

}  // namespace knot
