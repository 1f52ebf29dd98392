/*
 * Keeps at most one app-open advert, shows it on request and fetches the next once it is dismissed
 * or fails to present. LoadAd fills ad and loadTime from the service's callback, IsAdAvailable
 * judges their age, and ShowAdIfAvailable wires the handlers that lead back to LoadAd.
 */
#include "services/AppOpenAdManager.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "flow/TimeManager.h"

namespace knot {
namespace {

std::unique_ptr<AppOpenAdManager>& Slot() {
    static std::unique_ptr<AppOpenAdManager> instance;
    return instance;
}

// The advert belongs to the services of one run.
StaticReset resetAppOpen([] { AppOpenAdManager::ResetInstance(); });

constexpr auto kFreshFor = std::chrono::hours(4);

}  // namespace

AppOpenAdManager& AppOpenAdManager::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<AppOpenAdManager>();
    return *slot;
}

void AppOpenAdManager::ResetInstance() {
    Slot().reset();
}

void AppOpenAdManager::LoadAd() {
    AppOpenAdService* service = Services::appOpenAds;
    if (!service) return;
    // self_ owns only a pointer to the manager, so locking it tells whether the manager still
    // exists but does not keep it alive.
    std::weak_ptr<AppOpenAdManager*> weak = self_;
    // Set before the call, since the callback clears it and could run inside Load; set afterwards,
    // it would then stay true and AppOpenUse::Start would skip its load.
    loading = true;
    service->Load(Services::deployment.appOpenUnitId.reveal(), ScreenOrientation::Portrait,
                  [weak](std::shared_ptr<AppOpenAd> loaded, const AdError* error) {
                      auto self = weak.lock();
                      if (!self) return;
                      AppOpenAdManager& m = **self;
                      m.loading = false;
                      if (error) {
                          Log::Info("Failed to load the ad. (reason: ", error->message, ")");
                          return;
                      }
                      m.ad = std::move(loaded);
                      m.loadTime = m.now();
                  });
}

bool AppOpenAdManager::IsAdAvailable() const {
    // An advert loaded at 10:00 counts as fresh until just before 14:00; at exactly four hours it
    // is refused.
    return ad && now() - loadTime < kFreshFor;
}

bool AppOpenAdManager::ShowAdIfAvailable() {
    if (!IsAdAvailable() || isShowingAd) return false;
    AppOpenAd& a = *ad;
    // isShowingAd turns true only in Presented, so the same advert can come through here twice;
    // clearing first keeps OnDismissed from running once per attempt.
    a.Dismissed.RemoveAllListeners();
    a.FailedToPresent.RemoveAllListeners();
    a.Presented.RemoveAllListeners();
    a.ImpressionRecorded.RemoveAllListeners();
    a.Paid.RemoveAllListeners();
    std::weak_ptr<AppOpenAdManager*> weak = self_;
    a.Dismissed.AddListener([weak] {
        if (auto self = weak.lock()) (*self)->OnDismissed();
    });
    a.FailedToPresent.AddListener([weak](AdError e) {
        if (auto self = weak.lock()) (*self)->OnFailedToPresent(e);
    });
    a.Presented.AddListener([weak] {
        Log::Info("Displayed app open ad");
        if (auto self = weak.lock()) (*self)->isShowingAd = true;
    });
    a.ImpressionRecorded.AddListener([] { Log::Info("Recorded ad impression"); });
    a.Paid.AddListener([](std::string currency, long long value) {
        Log::Info("Received paid event. (currency: ", currency, ", value: ", value);
    });
    // Read before Show, because OnDismissed hands this value back to TimeManager.
    lastTimeScale = static_cast<float>(Time::timeScale);
    // Keep the advert alive through its own show call, whatever its handlers do.
    std::shared_ptr<AppOpenAd> keep = ad;
    keep->Show();
    return true;
}

void AppOpenAdManager::OnDismissed() {
    Log::Info("Closed app open ad");
    // Dropped before LoadAd so that a used advert cannot pass IsAdAvailable while its replacement
    // is on the way.
    ad.reset();
    isShowingAd = false;
    if (TimeManager* tm = TimeManager::Instance.get()) tm->SetTimetoLasttimescale(lastTimeScale);
    LoadAd();
}

void AppOpenAdManager::OnFailedToPresent(const AdError& error) {
    Log::Info("Failed to present the ad (reason: ", error.message, ")");
    ad.reset();
    LoadAd();
}

}  // namespace knot
