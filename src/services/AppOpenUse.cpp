/*
 * Offers the app-open advert when the app returns to the foreground. Start sees that one is loaded
 * or loading and subscribes once to state changes; OnAppStateChanged then applies the remote
 * switch, the spacing between offers and a check on other full-screen adverts.
 */
#include "services/AppOpenUse.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "services/AppOpenAdManager.h"
#include "services/MaxMeditation.h"
#include "services/MyFireBaseRemoteStuff.h"

namespace knot {

// The main scene lives for the whole run, so this survives every level change there.
void AppOpenUse::Start() {
    if (!firsttime) return;
    firsttime = false;
    // The splash asked for one already when the app opened (see SplashScreen).
    AppOpenAdManager& appOpen = AppOpenAdManager::Instance();
    if (!appOpen.loading && !appOpen.IsAdAvailable()) appOpen.LoadAd();
    if (AppOpenAdService* service = Services::appOpenAds) {
        Ref<AppOpenUse> self = this;
        service->AppStateChanged.AddListener([self](AppState state) {
            if (AppOpenUse* u = self.get()) u->OnAppStateChanged(state);
        });
    }
}

void AppOpenUse::OnAppStateChanged(AppState state) {
    Log::Info("App State is ", ToString(state));
    if (state != AppState::Foreground || !MyFireBaseRemoteStuff::ShowAOAAfterPause) return;
    const auto real = static_cast<float>(Time::realtimeSinceStartup);
    if (real < lastAfterPauseRealTime + delayedBetweenEachAfterPause) return;
    const auto t = static_cast<float>(Time::unscaledTime);
    if (MaxMeditation* ads = MaxMeditation::Instance.get()) {
        if (ads->IsShowingRewardAd || ads->IsShowingInterstitialAd) return;
        // Both times come from unscaledTime when the advert closes, so t must use that clock:
        // closed at 100, nothing is offered up to and including 103.
        if (t <= ads->LastRewardedAdShowenTime + 3 || t <= ads->LastInterAdShowenTime + 3) return;
    }
    // Stamped before the attempt and whatever its result, so an offer with no advert ready also
    // starts the wait.
    lastAfterPauseRealTime = real;
    AppOpenAdManager::Instance().ShowAdIfAvailable();
}

}  // namespace knot
