#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Sequence.h"
#include "ui/UIPage.h"

namespace knot {

class GameObject;
class ParticleSystem;
class Slider;
class Text;
class TextBoxLerpValue;
class Transform;

// The win screen of a level. It opens by itself when the game state becomes
// `Win` and closes as soon as it is anything else or the level is gone.
// Phase 1 celebrates: the title and two bursts of confetti. After a pause,
// and any interstitial the advert pacing allows, phase 2 counts up the
// coins and tips won and offers the ×3 bonus for a rewarded advert, the next
// level, the skin shop and, once in the game's life, a rate request.
class UIWinLose : public UIPage {
  public:
    static inline Ref<UIWinLose> Instance;

    Prefab<ParticleSystem> confettiPrefab;
    Ref<Transform> confetiRightPos;
    Ref<Transform> confetiLeftPos;
    Ref<GameObject> winPhase1;
    Ref<GameObject> winPhase2;
    Ref<GameObject> moneyContainer;
    Ref<GameObject> tipContainer;
    Ref<GameObject> buttonNext;
    Ref<GameObject> x2Button;
    Ref<Text> levelCompletetext;
    Ref<Text> x2TextBox;
    Ref<TextBoxLerpValue> moneyText;
    Ref<TextBoxLerpValue> tipText;
    float DelayToshowPhase2 = 2.5f;
    Ref<GameObject> alarm;
    Ref<GameObject> shopalarm;
    Ref<GameObject> shopButton;
    Ref<UIPage> uiRateMePage;
    Ref<Slider> rateMeSlider;
    bool onetime = true;
    int XButtonCoe = 4;

    void Awake() override;
    void Start() override;
    void Update() override;

    void WatchAdForX2();
    // A rating of 4 stars or more opens the game's store page on the phone
    // and Mac platforms.
    void OpenMarket();
    // The store page for `platform` (as Application::platform names it), or
    // "" where there is none.
    static std::string StoreAddress(const std::string& platform);
    void SkinShopButton();

    // "Level 12 Completed" for the scene "12-Anything".
    static std::string CompletedTitle(const std::string& sceneName);

  private:
    void confetti();
    Sequence delayedPhase2();
    Sequence delayedshowskinshop();
    Sequence showRateMeMassage();
    void rewardAdFinishedX2(int value);
    void openSkinShop();
};

}  // namespace knot
