#pragma once
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/platform/InAppUpdate.h"

namespace knot {

// Runs an immediate in-app update from the update page and reports how it went.
class GoogleUpdateManager : public Component {
  public:
    static inline Ref<GoogleUpdateManager> Instance;
    std::unique_ptr<AppUpdateClient> appUpdateManager;

    void Awake() override { Instance = this; }
    // Does nothing off Android, where there is no store to update from.
    void UpdateGame();
    // The update itself, with a fresh client; UpdateGame calls it on Android.
    void StartUpdate();

  private:
    Sequence CheckForUpdate();
    Sequence StartImmediateUpdate(std::optional<AppUpdateInfo> info, AppUpdateOptions options);
};

}  // namespace knot
