#include "content/SplashScene.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace knot {
namespace {

// Stands in for the splash pages: the main scene takes over on the first frame.
class SplashHandOver : public Component {
  public:
    void Start() override { Engine::Current().sceneManager().LoadScene("MainScene", LoadSceneMode::Single); }
};

}  // namespace

void BuildSplashScene(Scene&) {
    GameObject::Create("Splash")->AddComponent<SplashHandOver>();
}

}  // namespace knot
