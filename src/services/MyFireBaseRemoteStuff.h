#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/platform/RemoteConfig.h"

namespace knot {

// The remotely tunable switches and texts, with the built-in defaults the
// game runs on, and the readiness flag of the analytics service. Every value
// from the remote-configuration service is outside input: a switch that is
// not a boolean keeps its value, with a logged error.
class MyFireBaseRemoteStuff : public Component {
  public:
    static inline Ref<MyFireBaseRemoteStuff> Instance;
    static inline bool ShowAOAAfterSplash = true;
    static inline bool ShowAOAAfterPause = true;
    static inline bool ShowBannerInLevels = false;
    static inline bool DependencyCheckFinished = false;

    DependencyStatus dependencyStatus = DependencyStatus::Other;
    bool isFirebaseInitialized = false;
    std::string showAOAAfterPauseName = "show_aoa_afterpause";
    std::string showAOAAfterSplashName = "show_aoa_aftersplash";
    std::string newversionName = "new_ver";
    std::string newVerTextInfoName = "new_ver_info_text";
    std::string maxVerToUpdateName = "max_ver_to_update";
    std::string showBannerInLevelName = "show_banner_in_level";
    std::string MaxVerToUpdate = "1.0.19";
    std::string Newversion = "1.0.22";
    std::string NewVerTextInfo = "New levels available.";
    // Run the fetch routine on the first frame, so that remote values (and the
    // update offer that follows them) take effect.
    bool fetchAtStart = true;

    void Start() override;

    void InitializeFirebase();
    void FetchDataAsync();
    void DoAfterFetch(const ConfigValues& values);

  private:
    void FetchComplete(FetchResult result);
    Sequence delayedCheckUpdates();
    void StoreBool(const ConfigValues& values, const std::string& key, bool& target);
};

}  // namespace knot
