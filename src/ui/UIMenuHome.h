#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

class GameObject;
class Text;
class UIPage;

// The main menu's own buttons: "play" goes straight to the next level to
// play, and the shop button is there only when the game has a shop page.
class UIMenuHome : public Component {
  public:
    Ref<Text> playLevelText;  // "Level 12" under the play button's label
    Ref<GameObject> shopButton;
    Ref<UIPage> settingsPage;

    void Update() override;
    // Loads the last unlocked main-series level (level 1 when none is).
    void PlayNext();
    void OpenShop();
    void ShowSettings();

    static int NextLevelToPlay();

  private:
    int shownLevel_ = -1;
};

}  // namespace knot
