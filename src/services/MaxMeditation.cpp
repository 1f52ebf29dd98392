/*
 * Runs the game's interstitial, rewarded and banner adverts over one mediation service. Start
 * waits for the SDK, then registers handlers and makes the first loads; from there each
 * full-screen kind cycles on its own: load, show, then load again once hidden or failed to
 * display, with a delayed retry after a failed load. The showing flags and the times at which
 * adverts closed also keep AppOpenUse from offering its own advert too close to these. Without a
 * service, no advert is loaded or shown.
 */
#include "services/MaxMeditation.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Services.h"
#include "flow/GameManager.h"
#include "flow/TimeManager.h"
#include "ui/UIMainMenuManager.h"

namespace knot {
namespace {

// Unscaled, so that freezing the game for a rewarded advert does not stop the clock that spaces
// adverts.
float Now() {
    return static_cast<float>(Time::unscaledTime);
}

const std::string& UnitId(AdFormat format) {
    const AdDeployment& d = Services::deployment;
    switch (format) {
        case AdFormat::Interstitial:
            return d.interstitialUnitId.reveal();
        case AdFormat::Rewarded:
            return d.rewardedUnitId.reveal();
        default:
            return d.bannerUnitId.reveal();
    }
}

}  // namespace

void MaxMeditation::Awake() {
    Instance = this;
    // Taken now, so that banner requests made before the first frame reach the service.
    service_ = Services::ads;
}

void MaxMeditation::Start() {
    if (!service_) {
        Log::Info("no advert service connected; adverts are off");
        return;
    }
    Ref<MaxMeditation> self = this;
    // Subscribed before Initialize, so that a service which finishes at once still finds the
    // listener; no full-screen advert is loaded before it fires.
    service_->SdkInitialized.AddListener([self] {
        MaxMeditation* m = self.get();
        if (!m) return;
        m->InitializeInterstitialAds();
        m->InitializeRewardedAds();
        m->InitializeBannerAds();
    });
    service_->SetSdkKey(Services::deployment.sdkKey.reveal());
    service_->Initialize();
}

void MaxMeditation::InitializeInterstitialAds() {
    FullscreenAdEvents& ev = service_->events(AdFormat::Interstitial);
    Ref<MaxMeditation> self = this;
    // The handlers must be in place before the load at the end, whose result arrives through them.
    // Those that touch the component test the Ref first, so an event after it is gone does
    // nothing.
    ev.Loaded.AddListener([self] {
        if (self) self->OnInterstitialLoaded();
    });
    ev.LoadFailed.AddListener([self](AdErrorCode c) {
        if (self) self->OnInterstitialLoadFailed(c);
    });
    ev.DisplayFailed.AddListener([self](AdErrorCode c) {
        if (self) self->OnInterstitialDisplayFailed(c);
    });
    ev.Hidden.AddListener([self] {
        if (self) self->OnInterstitialHidden();
    });
    ev.RevenuePaid.AddListener([] { Log::Info("Interstitial revenue paid"); });
    LoadInterstitial();
}

void MaxMeditation::InitializeRewardedAds() {
    FullscreenAdEvents& ev = service_->events(AdFormat::Rewarded);
    Ref<MaxMeditation> self = this;
    ev.Loaded.AddListener([self] {
        if (self) self->OnRewardedLoaded();
    });
    ev.LoadFailed.AddListener([self](AdErrorCode c) {
        if (self) self->OnRewardedLoadFailed(c);
    });
    ev.DisplayFailed.AddListener([self](AdErrorCode c) {
        if (self) self->OnRewardedDisplayFailed(c);
    });
    ev.Hidden.AddListener([self] {
        if (self) self->OnRewardedHidden();
    });
    // The reward comes through its own event, apart from Hidden: closing the advert restores the
    // game but grants nothing.
    ev.RewardReceived.AddListener([self](AdReward r) {
        if (self) self->OnRewardReceived(std::move(r));
    });
    ev.RevenuePaid.AddListener([] { Log::Info("Rewarded ad revenue paid"); });
    LoadRewardedAd();
}

void MaxMeditation::InitializeBannerAds() {
    service_->banner.Clicked.AddListener([] { Log::Info("Banner ad clicked"); });
    const std::string& unit = UnitId(AdFormat::Banner);
    service_->CreateBanner(unit, BannerPosition::BottomCenter);
    service_->SetBannerBackgroundColor(unit, Color{0, 0, 0, 0});
}

void MaxMeditation::LoadInterstitial() {
    if (!service_) return;
    service_->Load(AdFormat::Interstitial, UnitId(AdFormat::Interstitial));
    Attribution::SendEvent("af_inters_ad_eligible");
}

void MaxMeditation::LoadRewardedAd() {
    if (!service_) return;
    service_->Load(AdFormat::Rewarded, UnitId(AdFormat::Rewarded));
    Attribution::SendEvent("af_rewarded_api_called");
}

void MaxMeditation::ScheduleReload(AdFormat format, int attempt) {
    // The wait doubles with each failure in a row up to the sixth: attempt 1 waits 2 seconds,
    // attempt 3 waits 8, attempts 6 and up wait 64. A successful load sets the count back to 0.
    const double delay = std::pow(2.0, std::min(6, attempt));
    try {
        StartSequence(ReloadAfter(format, delay));
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

// Real time: a frozen or slowed game must not hold back the next advert.
Sequence MaxMeditation::ReloadAfter(AdFormat format, double seconds) {
    co_await WaitForSecondsRealtime(seconds);
    if (format == AdFormat::Interstitial)
        LoadInterstitial();
    else
        LoadRewardedAd();
}

void MaxMeditation::OnInterstitialLoaded() {
    interstitialRetryAttempt = 0;
    Attribution::SendEvent("af_inters_api_called");
}

void MaxMeditation::OnInterstitialLoadFailed(AdErrorCode) {
    ++interstitialRetryAttempt;
    ScheduleReload(AdFormat::Interstitial, interstitialRetryAttempt);
}

void MaxMeditation::OnInterstitialDisplayFailed(AdErrorCode) {
    SetMute(false);
    IsShowingInterstitialAd = false;
    LoadInterstitial();
}

void MaxMeditation::OnInterstitialHidden() {
    // Counted from closing, not from showing, so time spent watching does not use up the gap
    // before the next one.
    LastInterAdShowenTime = Now();
    SetMute(false);
    IsShowingInterstitialAd = false;
    LoadInterstitial();
}

void MaxMeditation::OnRewardedLoaded() {
    rewardedRetryAttempt = 0;
}

void MaxMeditation::OnRewardedLoadFailed(AdErrorCode code) {
    ++rewardedRetryAttempt;
    Log::Info("Rewarded ad failed to load with error code: ", ToString(code));
    ScheduleReload(AdFormat::Rewarded, rewardedRetryAttempt);
}

// Undoes what ShowRewardedAd did before the show, and serves both ways it can end, dismissed or
// failed to display; without it the game would stay frozen and silent.
void MaxMeditation::RestoreAfterRewarded() {
    SetMute(false);
    if (TimeManager* tm = TimeManager::Instance.get()) tm->SetBaseTime(lastTimeType, -1, true);
    IsShowingRewardAd = false;
}

void MaxMeditation::OnRewardedDisplayFailed(AdErrorCode code) {
    RestoreAfterRewarded();
    Log::Info("Rewarded ad failed to display with error code: ", ToString(code));
    LoadRewardedAd();
}

void MaxMeditation::OnRewardedHidden() {
    RestoreAfterRewarded();
    LastRewardedAdShowenTime = Now();
    Log::Info("Rewarded ad dismissed");
    LoadRewardedAd();
}

void MaxMeditation::OnRewardReceived(AdReward reward) {
    OnRewardAdCompleted.Invoke(reward.amount);
    Log::Info("Rewarded ad watched complete and give reward to player: ", reward.amount, " | ",
              reward.ToString(), " | ", reward.IsValid() ? "True" : "False", " | ", reward.label);
}

void MaxMeditation::SetMute(bool mute) {
    // Remembered even with no SoundManager, so IsGameMuted reports what was asked for rather than
    // the state of the sound.
    muted_ = mute;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetMasterMute(mute);
}

void MaxMeditation::ShowInterstitial() {
    const float t = Now();
    GameManager* gm = GameManager::Instance.get();
    const bool won = gm && gm->GameState() == GameStates::Win;
    // With no GameManager the level counts as main series 0, which the test below turns away.
    const bool mainSeries = !gm || gm->GetCurrentLevelPrefix() == 0;
    const int number = gm ? gm->GetCurrentLevelNumber() : 0;

    // Levels 1 to 3 of the main series stay free of interstitials; prefixed levels pass this test
    // whatever their number.
    if (mainSeries && number < 4) return;
    addeddelay = mainSeries && number <= 9 ? 10.0f : 0.0f;
    // After a win the wait applies only while the win count is at or below the minimum. With the
    // defaults, level 5 waits 25 + 10 = 35 seconds: an advert closed at 100 blocks a first win
    // until 135, but with two wins counted the wait is passed over. From level 10 the extra 10
    // seconds are gone.
    if (won && t < LastInterAdShowenTime + timeDelayBetweenInterAdsAfterWin + addeddelay &&
        WonLevelsWithoutShowingInterAd <= minWinToshowAds)
        return;
    if (!won && t < LastInterAdShowenTime + timeDelayBetweenInterAdswhenLosingTooManyTime) return;
    // The counts are a condition of their own: by default at least one win, or three loads when
    // the level is not won, since they were last cleared.
    if (won && WonLevelsWithoutShowingInterAd < minWinToshowAds) return;
    if (!won && LoadLevelsWithoutShowingInterAd < minLoadLevelsCountToshowAd) return;
    const std::string& unit = UnitId(AdFormat::Interstitial);
    // Tested before the counts are cleared, so when no advert is ready they stand and the next
    // call can try at once.
    if (!service_ || !service_->IsReady(AdFormat::Interstitial, unit)) return;

    WonLevelsWithoutShowingInterAd = 0;
    LoadLevelsWithoutShowingInterAd = 0;
    SetMute(true);
    Attribution::SendEvent("af_inters_displayed");
    Analytics::LogEvent("Ads_Interstitial_Displayed");
    if (!won) Analytics::LogEvent("ads_Inter_dis_WhenLosingTooMuch");
    service_->Show(AdFormat::Interstitial, unit);
    IsShowingInterstitialAd = true;
}

void MaxMeditation::ShowRewardedAd() {
    Attribution::SendEvent("af_rewarded_ad_eligible");
    const std::string& unit = UnitId(AdFormat::Rewarded);
    if (!service_ || !service_->IsReady(AdFormat::Rewarded, unit)) {
        Log::Info("Reward Ad not ready...");
        Analytics::LogEvent("Ads_RewardAd_FailedToshow");
        if (UIMainMenuManager* menu = UIMainMenuManager::Instance.get()) menu->ShowUINoRewardAdMassage();
        return;
    }
    if (TimeManager* tm = TimeManager::Instance.get()) {
        // Saved before the freeze; read afterwards it would be Freeze, and RestoreAfterRewarded
        // would leave the game frozen.
        lastTimeType = tm->GetBaseTimeScaleType();
        tm->SetBaseTime(TimeTypes::Freeze, -1, true);
    }
    SetMute(true);
    Attribution::SendEvent("af_rewarded_ad_displayed");
    Analytics::LogEvent("Ads_RewardAd_Displayed");
    Log::Info("Reward Showing...");
    service_->Show(AdFormat::Rewarded, unit);
    IsShowingRewardAd = true;
}

void MaxMeditation::ShowHideBanner(bool show) {
    const std::string& unit = UnitId(AdFormat::Banner);
    if (service_) {
        // The service is called only when the state changes, while the flag follows the request
        // even without a service.
        if (!IsBannerShowing && show) service_->ShowBanner(unit);
        if (IsBannerShowing && !show) service_->HideBanner(unit);
    }
    IsBannerShowing = show;
}

}  // namespace knot
