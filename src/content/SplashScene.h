#pragma once

namespace knot {

class Scene;

// The first scene of the build: the splash, which hands over to "MainScene".
void BuildSplashScene(Scene& scene);

}  // namespace knot
