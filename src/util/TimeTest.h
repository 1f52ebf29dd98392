#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/gui/Text.h"
#include "flow/FlowTypes.h"

namespace knot {

// The harness of the "TimeTest" scene: replays the level-start time sequence
// by physics steps, logs the clocks after exactly 250 steps and loads the
// scene again, so every run repeats the same sequence.
class test1 : public Component {
  public:
    static inline std::string logtext;

    Ref<Text> log_;
    bool f = true;
    int physicFrameCount = 0;
    Ref<Transform> obj;
    LevelStates LevelState = LevelStates::StartingScene;
    float normaltimeduration = 1.375f;
    float lerpDuratoin = 0.75f;
    bool happened1 = false;
    bool happened2 = false;

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace knot
