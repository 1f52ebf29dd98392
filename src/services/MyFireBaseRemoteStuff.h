#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The remotely tunable switches, with the defaults the game runs on.
class MyFireBaseRemoteStuff : public Component {
  public:
    static inline Ref<MyFireBaseRemoteStuff> Instance;
    static inline bool ShowAOAAfterSplash = true;
    static inline bool ShowAOAAfterPause = true;
    static inline bool ShowBannerInLevels = false;
    static inline bool DependencyCheckFinished = false;
};

}  // namespace knot
