#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/gui/Text.h"

namespace knot {

// Frames per wall-clock second, shown as "FPS:<n>". The first value covers
// the partial second after start.
class RealFrameRateCls : public Component {
  public:
    static inline Ref<RealFrameRateCls> Instance;
    // The current wall-clock second (0 to 59); tests replace it.
    static inline std::function<int()> wallClockSecond;

    int count = 0;
    int lastsec = 0;
    int RealFrameRate = 0;
    Ref<Text> framerateText;

    void Awake() override;
    void Start() override;
    void Update() override;

    static int SystemSecond();
};

// Removes developer-only objects: on its first frame, outside the editor
// and outside the creative build, its object is deactivated.
class HideIfNotEditor : public Component {
  public:
    void Start() override;
};

// Destroys its object `LifeTime` seconds after its first frame, on game time
// (`timeScale`) or unscaled time; a negative `LifeTime` means never.
class DieAfterDelay : public Component {
  public:
    float LifeTime = 3;
    float startTime = -1;
    bool timeScale = true;

    void Update() override;
};

}  // namespace knot
