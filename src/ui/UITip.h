#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "ui/UIPage.h"

namespace knot {

class Button;
class Image;
class LevelManager;
class Text;
class TipPreviewCut;
class TipPreviewLineRope;

// The level's tips page: the player's tip count, a button that spends one
// on this level's hint and a button that earns one by a rewarded advert.
// A hint paid for once stays paid: later plays of the level draw it again
// for free, straight from the HUD's tip button, without opening the page.
class UITip : public UIPage {
  public:
    static inline Ref<UITip> Instance;

    Ref<Text> tipCountText;
    Ref<Button> buttonUse;
    Ref<Image> buttonImage;
    Prefab<TipPreviewLineRope> TipPreviewLineRopePrefab;
    Prefab<TipPreviewCut> TipPreviewCutPrefab;
    Color UsedButtonColor{0.55f, 0.55f, 0.6f, 1};
    Color originalButtonColor = Color::White();
    Ref<LevelManager> lastLevelManagerUsed;
    bool alreadyBought = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void ShowHide(bool show) override;

    void UseaTip();
    void WatchAdForTip();

  private:
    void rewardAdFinishedTip(int value);
    // Whether the face wears UsedButtonColor by this page's doing: only then
    // is there anything to give back (the weather tints the face meanwhile).
    bool usedLookShown_ = false;
    // The count's size as laid out for two digits; longer counts shrink to fit the badge.
    float tipCountSize_ = 0;
};

}  // namespace knot
