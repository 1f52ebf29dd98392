#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class GameObject;

// The first scene's clock: the splash shows for 2.5 s of game time, then
// the loading mark for 3.5 s more, then the main scene replaces it.
class SplashScreen : public Component {
  public:
    Ref<GameObject> loading;
    float splashSeconds = 2.5f;
    float loadingSeconds = 3.5f;

    void Start() override;
    void Update() override;

  private:
    Sequence delayed();
};

}  // namespace knot
