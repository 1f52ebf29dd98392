/*
 * Runs the win page by polling the game state each frame and steps it through its phases with
 * sequences. Update prepares and opens the page, then starts the confetti and delayedPhase2, which
 * waits out the pause and any interstitial before it reveals the rewards and starts the shop and
 * rating sequences. Leaving the Win state stops all of these and hides the page. The bonus advert
 * comes back through rewardAdFinishedX2. Keys in Prefs remember across launches which one-time
 * windows and alarms are done with.
 */
#include "ui/UIWinLose.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/RectTransform.h"
#include "engine/gui/Slider.h"
#include "engine/gui/Text.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "services/AnalyticsEvents.h"
#include "services/MaxMeditation.h"
#include "services/MyFireBaseRemoteStuff.h"
#include "skins/UIShop.h"
#include "ui/ButtonPulse.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/UIGlobal.h"
#include "ui/UILevelButtonManager.h"
#include "ui/UIMainMenuManager.h"

namespace knot {
namespace {

void SetActive(const Ref<GameObject>& go, bool active) {
    // Unassigned or destroyed references are skipped, so callers can pass optional parts of the
    // page without checking.
    if (GameObject* g = go.get()) g->SetActive(active);
}

void ShowBanner(bool show) {
    if (MaxMeditation* ads = MaxMeditation::Instance.get()) ads->ShowHideBanner(show);
}

char16_t MissionPrefix() {
    return UILevelButtonManager::Instance ? UILevelButtonManager::Instance->PrefixMissions : u'M';
}

}  // namespace

std::string UIWinLose::CompletedTitle(const std::string& sceneName) {
    return "Level " + GameManager::TagOf(sceneName) + " Completed";
}

void UIWinLose::Awake() {
    UIPage::Awake();
    Instance = this;
}

void UIWinLose::Start() {
    GameManager* gm = GameManager::Instance.get();
    const bool mainSeries = gm && gm->GetCurrentLevelPrefix() == 0;
    // The mission alarm needs a main-series level above 16 and a missing preference key; the test
    // of mainSeries also guards the use of gm after it.
    SetActive(alarm,
              !Prefs::HasKey("MissionAlarmBackButton") && mainSeries && gm->GetCurrentLevelNumber() > 16);
    SetActive(shopalarm, !Prefs::HasKey("SkinShopAlarm"));
}

void UIWinLose::Update() {
    UIPage::Update();
    GameManager* gm = GameManager::Instance.get();
    LevelManager* level = LevelManager::Instance.get();
    const bool won = gm && gm->GameState() == GameStates::Win;

    if (won && level && !IsShowen()) {
        if (Text* t = levelCompletetext.get()) t->text = CompletedTitle(GameManager::currentLevelSceneName);
        // Sequences left from an earlier win would otherwise switch phases or count rewards on the
        // freshly prepared page.
        StopAllSequences();
        SetActive(winPhase1, false);
        SetActive(winPhase2, false);
        ShowHide(true);
        // Arms the block below, which disarms it at once, so the celebration starts a single time
        // per opening.
        onetime = true;
        SetActive(moneyContainer, level->MoneyReward != 0);
        SetActive(x2Button, level->MoneyReward != 0);
        if (level->ThisLevelWasFinishedBeforeStart) XButtonCoe = 40;
        // The label names the extra coins alone: a reward of 10 with a factor of 4 reads "+30".
        // The factor must be settled before this line.
        if (Text* t = x2TextBox.get()) t->text = "+" + std::to_string(level->MoneyReward * (XButtonCoe - 1));
        if (TextBoxLerpValue* m = moneyText.get()) m->SetStartValue(0);
        // Tips are a first-time reward, so a level finished before it was started hides their
        // container.
        SetActive(tipContainer, level->TipReward__ != 0 && !level->ThisLevelWasFinishedBeforeStart);
        if (TextBoxLerpValue* t = tipText.get()) t->SetStartValue(0);
    }

    if (IsShowen() && onetime) {
        onetime = false;
        SetActive(winPhase1, true);
        if (level && level->IsTooSoonToShowBannerInThisLevel())
            ShowBanner(false);
        else if (MyFireBaseRemoteStuff::ShowBannerInLevels)
            ShowBanner(true);
        confetti();
        StartSequence(delayedPhase2());
    }

    if (IsShowen() && (!level || !won)) {
        // Stopping the sequences before hiding keeps a pending delayedPhase2 from opening its
        // rewards after the win is over.
        StopAllSequences();
        ShowHide(false);
    }
}

void UIWinLose::confetti() {
    LevelManager* level = LevelManager::Instance.get();
    Scene* active = Engine::Current().sceneManager().GetActiveScene();
    if (!level || !active || active->name() == "MainScene") return;
    Camera* cam = level->Camera_.get();
    if (!cam || !confettiPrefab) return;
    for (const Ref<Transform>& marker : {confetiRightPos, confetiLeftPos}) {
        Transform* m = marker.get();
        if (!m) continue;
        // Under a canvas, world positions are screen pixels. The page was
        // hidden until this frame, so its boxes are laid out here first.
        Vec3 screen = m->position();
        if (RectTransform* box = m->gameObject().GetComponent<RectTransform>()) {
            Vec3 corners[4];
            box->GetWorldCorners(corners);
            // Corners 0 and 2 lie diagonally opposite, so their average is the centre of the box
            // whatever its pivot.
            screen = (corners[0] + corners[2]) * 0.5f;
        }
        Vec3 w = cam->ScreenToWorldPoint(screen);
        // The depth from the camera is dropped and the burst is placed at z = 0.
        ParticleSystem* burst = confettiPrefab.Instantiate(Vec3{w.x, w.y, 0});
        if (!burst) continue;
        // The marker's z angle aims the burst; it plays once aimed.
        burst->transform().root().SetRotationZ(m->rotationZ());
        // A burst may be built from several nested systems, so each one under the root is started.
        for (ParticleSystem* ps :
             burst->transform().root().gameObject().GetComponentsInChildren<ParticleSystem>())
            ps->Play();
    }
}

Sequence UIWinLose::delayedPhase2() {
    MaxMeditation* ads = MaxMeditation::Instance.get();
    if (ads) ++ads->WonLevelsWithoutShowingInterAd;
    // With the default delay of 2.5 the interstitial is requested after 2.3 seconds. The remaining
    // 0.2 seconds pass before IsShowingInterstitialAd is polled, which leaves the advert time to
    // come up.
    co_await WaitForSeconds(DelayToshowPhase2 - 0.2f);
    if (MaxMeditation* a = MaxMeditation::Instance.get()) a->ShowInterstitial();
    co_await WaitForSeconds(0.2);
    LevelManager* level = LevelManager::Instance.get();
    ShowBanner(!(level && level->IsTooSoonToShowBannerInThisLevel()));
    while (MaxMeditation::Instance && MaxMeditation::Instance->IsShowingInterstitialAd)
        co_await NextFrame{};

    // Looked up again because the waits span many frames and the level may have been replaced;
    // without a level or GameManager phase 2 stays closed.
    level = LevelManager::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    if (!level || !gm) co_return;
    const char16_t prefix = gm->GetCurrentLevelPrefix();
    const int number = gm->GetCurrentLevelNumber();
    const bool finishedBefore = level->ThisLevelWasFinishedBeforeStart;
    // Main-series levels 1 to 4 hide the shop button, while later ones and other series may open
    // the shop by themselves. The next button stops pulsing on levels 1 to 3 and on replays, so a
    // first win of level 4 has no shop button but a pulsing next button.
    if (prefix != 0 || number > 4)
        StartSequence(delayedshowskinshop());
    else
        SetActive(shopButton, false);
    if ((prefix == 0 && number < 4) || finishedBefore)
        if (GameObject* next = buttonNext.get())
            if (ButtonPulse* pulse = next->GetComponent<ButtonPulse>()) pulse->SetEnabled(false);
    SetActive(winPhase2, true);
    SetActive(winPhase1, false);
    // Missions offer no next button.
    SetActive(buttonNext, prefix != MissionPrefix());
    if (TextBoxLerpValue* m = moneyText.get()) m->LerpValue(level->MoneyReward, 2);
    if (!finishedBefore)
        if (TextBoxLerpValue* t = tipText.get()) t->LerpValue(level->TipReward__, 0.7f);
    if (prefix == 0 && number == 16 && !Prefs::HasKey("RateMe")) {
        // The key is written before the page is requested, so the request is not repeated even if
        // the sequence is stopped first.
        Prefs::SetString("RateMe", "");
        StartSequence(showRateMeMassage());
    }
}

Sequence UIWinLose::delayedshowskinshop() {
    co_await WaitForSeconds(0.6);
    // Checked after the wait, and the key's presence alone counts: the shop opens by itself once
    // per preference store, later wins leave it to the button.
    if (Prefs::HasKey("ShowenSkinShopWindow")) co_return;
    Prefs::SetString("ShowenSkinShopWindow", "");
    openSkinShop();
}

Sequence UIWinLose::showRateMeMassage() {
    // Waits in real time, so a slowed or stopped game clock does not hold the rating page back.
    co_await WaitForSecondsRealtime(0.01);
    if (UIPage* page = uiRateMePage.get()) page->ShowHide(true);
}

std::string UIWinLose::StoreAddress(const std::string& platform) {
    // Android's store finds the game by its identifier; the Apple stores get
    // the address the deployment sets.
    if (platform == "Android") return "market://details?id=" + Application::identifier();
    if (platform == "iOS" || platform == "Mac OS X") return Services::links.storePage;
    return "";
}

void UIWinLose::OpenMarket() {
    Slider* slider = rateMeSlider.get();
    // Ratings below 4 end here without any store visit.
    if (!slider || slider->value() < 4) return;
    const std::string platform = Application::platform();
    const std::string address = StoreAddress(platform);
    if (!address.empty())
        Application::OpenURL(address);
    else if (platform == "iOS" || platform == "Mac OS X")
        Log::Info("no store page is configured; the rating goes nowhere");
}

void UIWinLose::WatchAdForX2() {
    MaxMeditation* ads = MaxMeditation::Instance.get();
    if (!ads) return;
    // The event is shared with the tips page, so earlier listeners are removed and the finished
    // advert rewards the last request. The listener holds a Ref and checks it when called, since
    // the page may be gone by then.
    ads->OnRewardAdCompleted.RemoveAllListeners();
    Ref<UIWinLose> self = this;
    ads->OnRewardAdCompleted.AddListener([self](int value) {
        if (UIWinLose* page = self.get()) page->rewardAdFinishedX2(value);
    });
    AnalyticsEvents::PressedX3Button();
    ads->ShowRewardedAd();
}

void UIWinLose::rewardAdFinishedX2(int value) {
    if (value != 5 && value != 0) return;
    LevelManager* level = LevelManager::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    if (!level || !gm) return;
    // Hidden first, so the bonus cannot be requested again from this page.
    SetActive(x2Button, false);
    // Pays the part beyond the basic reward, while the counter runs to the full product: a reward
    // of 10 with a factor of 4 adds 30 and shows 40.
    gm->AddMoney((XButtonCoe - 1) * level->MoneyReward);
    if (TextBoxLerpValue* m = moneyText.get()) m->LerpValue(XButtonCoe * level->MoneyReward, 2);
    if (UIGlobal* bar = UIGlobal::Instance.get()) bar->SetMoneyBar(gm->GetCurrentMoney(), false);
    AnalyticsEvents::RecievedX3();
}

void UIWinLose::SkinShopButton() {
    // Start tests this key, so the shop alarm stays off from the next time the page starts.
    Prefs::SetString("SkinShopAlarm", "");
    openSkinShop();
}

void UIWinLose::openSkinShop() {
    UIPage* shop = UIShop::Instance.get();
    // A scene without its own shop instance falls back to the one the main menu refers to.
    if (!shop)
        if (UIMainMenuManager* menu = UIMainMenuManager::Instance.get()) shop = menu->uiShop.get();
    if (shop)
        shop->ShowHide(true);
    else
        Log::Info("the skin shop is not part of this build");
}

}  // namespace knot
