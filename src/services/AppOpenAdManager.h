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

    std::chrono::system_clock::time_point loadTime{};
    std::shared_ptr<AppOpenAd> ad;
    bool isShowingAd = false;
    float lastTimeScale = 1;
    // Where "now" comes from; tests move it to age an advert.
    Clock now = [] { return std::chrono::system_clock::now(); };

    void LoadAd();
    bool IsAdAvailable() const;
    // Shows the advert when one is loaded, fresh and not already on screen.
    bool ShowAdIfAvailable();

    static void ResetInstance();

  private:
    void OnDismissed();
    void OnFailedToPresent(const AdError& error);
};

}  // namespace knot
