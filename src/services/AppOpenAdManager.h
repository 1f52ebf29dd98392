#pragma once

namespace knot {

// The app-open advert: one lazily made instance.
class AppOpenAdManager {
  public:
    static AppOpenAdManager& Instance() {
        static AppOpenAdManager instance;
        return instance;
    }
    bool isShowingAd = false;
    float lastTimeScale = 1;

    // Shows the advert when one is loaded and fresh; with no advert service, none ever is.
    void ShowAdIfAvailable() {}
};

}  // namespace knot
