#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include "engine/platform/AdService.h"

namespace knot {

// The app-open advert: one lazily made instance, dropped when an engine starts.
class AppOpenAdManager {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static AppOpenAdManager& Instance();
    AppOpenAdManager() = default;
    AppOpenAdManager(const AppOpenAdManager&) = delete;
    AppOpenAdManager& operator=(const AppOpenAdManager&) = delete;

    std::chrono::system_clock::time_point loadTime{};
    std::shared_ptr<AppOpenAd> ad;
    bool isShowingAd = false;
    bool loading = false;  // a load is on its way
    float lastTimeScale = 1;
    // Where "now" comes from; tests move it to age an advert.
    Clock now = [] { return std::chrono::system_clock::now(); };

    void LoadAd();
    bool IsAdAvailable() const;
    // Shows the advert when one is loaded, fresh and not already on screen.
    bool ShowAdIfAvailable();

    static void ResetInstance();

  private:
    // Callbacks hold this weakly: the manager is dropped between runs while a
    // service may still hold them.
    std::shared_ptr<AppOpenAdManager*> self_ = std::make_shared<AppOpenAdManager*>(this);

    void OnDismissed();
    void OnFailedToPresent(const AdError& error);
};

}  // namespace knot
