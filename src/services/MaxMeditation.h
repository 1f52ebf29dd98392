#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The one entry point for adverts, with the pacing counters the level flow keeps.
class MaxMeditation : public Component {
  public:
    static inline Ref<MaxMeditation> Instance;

    bool IsShowingInterstitialAd = false;
    bool IsShowingRewardAd = false;
    std::string LastLevelPlayed;
    int LoadLevelsWithoutShowingInterAd = 0;

    void Awake() override { Instance = this; }
    virtual void ShowHideBanner(bool /*show*/) {}
    virtual void ShowInterstitial() {}
};

}  // namespace knot
