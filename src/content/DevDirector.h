#pragma once
#include <optional>
#include <string>

#include "content/Game.h"
#include "engine/core/Component.h"

namespace knot {

class Scene;

// Carries out the command line's developer aids once the game has started:
// a jump to another level, done the way the next-level button does it
// (unload, then load), the tap that starts the first level, a skin worn for
// the run and the skin shop opened.
class DevDirector : public Component {
  public:
    std::string jumpTo;
    bool autoTap = false;
    std::optional<Skins> wear;
    bool openShop = false;

    void Awake() override;
    void Update() override;

  private:
    bool jumped_ = false;
    bool shopOpened_ = false;
};

// Adds a DevDirector to the scene being built when an option asks for one.
void AddDevDirector(const GameOptions& options);

// The time test scene: replays the level-start time sequence and logs the clocks.
void BuildTimeTestScene(Scene& scene);

}  // namespace knot
