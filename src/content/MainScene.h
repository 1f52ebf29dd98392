#pragma once

namespace knot {

class Scene;

// The main scene: the game-wide managers and the menu camera. It lives for
// the whole run; level scenes load beside it.
void BuildMainScene(Scene& scene);

// The main scene's settings that a run may choose.
struct MainSceneSettings {
    bool creativeVersion = false;  // GameManager's CreativeVersion
};
void BuildMainSceneWith(Scene& scene, const MainSceneSettings& settings);

}  // namespace knot
