#pragma once
#include "engine/core/Component.h"
#include "engine/platform/AdService.h"

namespace knot {

// Decides when the app-open advert is offered on return to the game.
class AppOpenUse : public Component {
  public:
    float delayedBetweenEachAfterPause = 25;
    float lastAfterPauseRealTime = 0;
    bool firsttime = true;

    void Start() override;
    void OnAppStateChanged(AppState state);
};

}  // namespace knot
