#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The game-wide manager of the main scene. Only the settings other
// subsystems read so far live here; the game flow grows it.
class GameManager : public Component {
  public:
    static inline Ref<GameManager> Instance;

    // The creative build: extra coins and tips at launch, developer toggles in the HUD.
    bool CreativeVersion = false;

    void Awake() override { Instance = this; }
};

}  // namespace knot
