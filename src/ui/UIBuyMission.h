#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace knot {

class Image;
class Text;
class UILevelButton;

// The price and buy button of a mission level: coins unlock it for good,
// and its play button turns green once it is owned.
class UIBuyMission : public Component {
  public:
    Ref<Text> priceText;
    Ref<Image> playBtnBackground;
    // Optional: the raised button's lip, shaded with the background.
    Ref<Image> playBtnLip;
    Ref<UILevelButton> levelbutton;
    int price = 0;
    Color ownedColor{0.32f, 1, 0.17f, 1};

    void Start() override;
    // Buys the mission, or shows the not-enough-money message. Nothing
    // happens for a mission already unlocked.
    void OnClickBuy();
    // Reads the price and shows the owned look when the mission is open.
    void Refresh();

  private:
    void ShowOwned();
};

}  // namespace knot
