/*
 * Keeps the displayed tip count current, spends or grants tips, and draws the current level's
 * hint. ShowHide refreshes the count and whether this level is already paid for, then either opens
 * or closes the page or hands over to UseaTip, which charges if needed and creates one preview per
 * tip rope and cut. A finished rewarded advert adds a tip and ends in the same UseaTip.
 * lastLevelManagerUsed remembers which LevelManager the hint was last drawn for, so asking again
 * on that level draws nothing twice.
 */
#include "ui/UITip.h"

#include <string>

#include "audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/Text.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/RopeManager.h"
#include "rope/TipPreviewCut.h"
#include "rope/TipPreviewLineRope.h"
#include "services/AnalyticsEvents.h"
#include "services/MaxMeditation.h"
#include "ui/UIGameHud.h"
#include "ui/UILevelButtonManager.h"

namespace knot {

void UITip::Awake() {
    UIPage::Awake();
    Instance = this;
    if (Image* im = buttonImage.get()) originalButtonColor = im->color;
}

void UITip::Start() {
    // A level's tip must list one rope per rope of its allowance, each with both knobs (and may cut).
    GameManager* gm = GameManager::Instance.get();
    LevelManager* level = LevelManager::Instance.get();
    if (!gm || !level) return;
    const char16_t prefix = gm->GetCurrentLevelPrefix();
    const int number = gm->GetCurrentLevelNumber();
    const char16_t missions =
        UILevelButtonManager::Instance ? UILevelButtonManager::Instance->PrefixMissions : u'M';
    // The first main-series level and the missions are exempt from the tip-data check, which warns
    // and changes nothing.
    if ((prefix == 0 && number == 1) || prefix == missions) return;
    if (RopeManager* ropes = level->CurrentRopeManager.get();
        ropes && static_cast<int>(level->TipRopes.size()) != ropes->RopeCount)
        Log::Warning("need to fill tips / wronge number of tipropes: ", number);
    for (const TipRopeInfo& tip : level->TipRopes)
        if (!tip.StartCon || !tip.EndCon) {
            Log::Warning("tips value has become null: ", number);
            break;
        }
}

void UITip::Update() {
    UIPage::Update();
    LevelManager* level = LevelManager::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    // Once a level with a tip leaves the Playing state, for instance by a win, the open page
    // closes itself.
    if (level && level->HasTip && gm && gm->GameState() != GameStates::Playing && IsShowen()) ShowHide(false);
}

void UITip::ShowHide(bool show) {
    GameManager* gm = GameManager::Instance.get();
    SoundManager* sound = SoundManager::Instance.get();
    if (show) {
        if (UIGameHud* hud = UIGameHud::Instance.get()) hud->ShowTipHowTo(false);
        if (sound) sound->PlayButtonClick1();
    }
    const int tips = gm ? gm->GetTipCount() : 0;
    if (Text* t = tipCountText.get()) {
        t->text = std::to_string(tips);
        // Captured once, before any shrinking, so repeated calls scale from the laid-out size and
        // not from an already reduced one. With a size of 30, a count of 100 gets 30 * 2 / 3 = 20.
        if (tipCountSize_ == 0) tipCountSize_ = t->fontSize;
        // The badge holds two digits at full size; a third would wrap the number in two.
        const std::size_t digits = t->text.size();
        t->fontSize = digits > 2 ? tipCountSize_ * 2 / static_cast<float>(digits) : tipCountSize_;
    }
    // Must be refreshed before the branches below: it decides whether the page opens at all, and
    // UseaTip reads it to skip the payment.
    alreadyBought = gm && gm->HasAlreadyBoughtTip(gm->GetCurrentLevelPrefix(), gm->GetCurrentLevelNumber());
    if (!show) {
        // The base ShowHide runs further down, so IsShowen still tells the old state here and
        // closing a closed page makes no sound.
        if (IsShowen() && sound) sound->PlayButtonBack();
        // The button gets its colour back when another LevelManager has become current; on the
        // level whose hint was drawn it keeps the used look.
        if (LevelManager::Instance.get() != lastLevelManagerUsed.get() && usedLookShown_)
            if (Image* im = buttonImage.get()) {
                im->color = originalButtonColor;
                usedLookShown_ = false;
            }
    }
    if (show && alreadyBought) {
        UseaTip();
        return;
    }
    UIPage::ShowHide(show);
    if (Button* b = buttonUse.get()) b->interactable = tips > 0;
}

void UITip::UseaTip() {
    LevelManager* level = LevelManager::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    if (!level || !gm || lastLevelManagerUsed.get() == level) return;
    if (!alreadyBought && gm->GetTipCount() <= 0) {
        // The use button is off with no tips; a stray call must not run the count below zero.
        return;
    }
    UIGameHud::LastLevelTipHowToshowenSceneName = GameManager::currentLevelSceneName;
    if (!alreadyBought) {
        // Spending the tip and marking the level as bought belong together; without the mark the
        // next play would charge again.
        gm->UseTip();
        gm->SetAlreadBoughtTip(gm->GetCurrentLevelPrefix(), gm->GetCurrentLevelNumber(), true);
        alreadyBought = true;
    }
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayButtonClick1();
    if (Image* im = buttonImage.get(); im && !usedLookShown_) {
        // Read again at the moment of tinting, because the face may have changed colour since
        // Awake.
        originalButtonColor = im->color;
        im->color = UsedButtonColor;
        usedLookShown_ = true;
    }
    lastLevelManagerUsed = level;
    for (const TipRopeInfo& tip : level->TipRopes)
        if (TipPreviewLineRope* line = TipPreviewLineRopePrefab.Instantiate()) line->Init(tip);
    for (const TipCutInfo& cut : level->TipCuts)
        if (TipPreviewCut* slash = TipPreviewCutPrefab.Instantiate()) slash->Init(cut);
}

void UITip::WatchAdForTip() {
    MaxMeditation* ads = MaxMeditation::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    if (!ads) return;
    // UIWinLose listens to this same event, so older listeners are dropped first; otherwise one
    // finished advert could pay out several rewards.
    ads->OnRewardAdCompleted.RemoveAllListeners();
    Ref<UITip> self = this;
    ads->OnRewardAdCompleted.AddListener([self](int value) {
        if (UITip* page = self.get()) page->rewardAdFinishedTip(value);
    });
    if (gm)
        AnalyticsEvents::PressedGetMoreTipsButton(gm->GetCurrentLevelPrefix(), gm->GetCurrentLevelNumber());
    ads->ShowRewardedAd();
}

void UITip::rewardAdFinishedTip(int value) {
    if (value != 5 && value != 0) return;
    // The tip is added before UseaTip runs, which would refuse a count of zero. ShowHide(false) in
    // between refreshes alreadyBought for the current level.
    if (GameManager* gm = GameManager::Instance.get()) gm->AddTip();
    ShowHide(false);
    UseaTip();
    AnalyticsEvents::RecievedTips();
}

}  // namespace knot
