#pragma once

namespace knot {

class Scene;

// The main scene: the game-wide managers and the menu camera. It lives for
// the whole run; level scenes load beside it.
void BuildMainScene(Scene& scene);

}  // namespace knot
