#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/platform/AdService.h"
#include "flow/FlowTypes.h"

namespace knot {

// The one entry point for interstitial, rewarded and banner adverts: keeps
// one of each full-screen kind loaded (retrying with back-off), paces
// interstitials by the game's own rules, runs the rewarded flow with the game
// frozen and silent, and reports advert events to analytics and attribution.
class MaxMeditation : public Component {
  public:
    static inline Ref<MaxMeditation> Instance;

    bool IsBannerShowing = false;
    bool IsShowingRewardAd = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    float LastRewardedAdShowenTime = 0;
    EventList<int> OnRewardAdCompleted;
    float LastInterAdShowenTime = 0;
    TimeTypes lastTimeType = TimeTypes::Normal;
    float timeDelayBetweenInterAdsAfterWin = 25;
    int WonLevelsWithoutShowingInterAd = 0;
    int minWinToshowAds = 1;
    float timeDelayBetweenInterAdswhenLosingTooManyTime = 34;
    int LoadLevelsWithoutShowingInterAd = 0;
    int minLoadLevelsCountToshowAd = 3;
    std::string LastLevelPlayed;
    bool IsShowingInterstitialAd = false;
    float addeddelay = 0;

    void Awake() override;
    void Start() override;

    void ShowInterstitial();
    void ShowRewardedAd();
    void ShowHideBanner(bool show);
    // The tracking-permission prompt of another phone platform is not part of this game.
    static bool IsIOS14AndAbove() { return false; }
    // Whether the wrapper has muted the game for a full-screen advert.
    bool IsGameMuted() const { return muted_; }

  private:
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void ScheduleReload(AdFormat format, int attempt);
    Sequence ReloadAfter(AdFormat format, double seconds);
    void SetMute(bool mute);
    void RestoreAfterRewarded();

    void OnInterstitialLoaded();
    void OnInterstitialLoadFailed(AdErrorCode code);
    void OnInterstitialDisplayFailed(AdErrorCode code);
    void OnInterstitialHidden();
    void OnRewardedLoaded();
    void OnRewardedLoadFailed(AdErrorCode code);
    void OnRewardedDisplayFailed(AdErrorCode code);
    void OnRewardedHidden();
    void OnRewardReceived(AdReward reward);

    AdMediationService* service_ = nullptr;
    bool muted_ = false;
};

}  // namespace knot
