#pragma once

namespace knot {

class Scene;

// The first scene of the build: the splash, which hands over to "MainScene".
void BuildSplashScene(Scene& scene);
// The same splash handing over at once: a run that jumps to a level
// (`--level`) wants that level, not six seconds of logo first.
void BuildQuickSplashScene(Scene& scene);

}  // namespace knot
