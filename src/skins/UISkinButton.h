#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "skins/Skins.h"

namespace knot {

class GameObject;
class Text;
class Toggle;

// One skin in the shop. An owned skin shows the in-use toggle, on while it
// is worn; a skin not yet owned shows its get part, a price in coins or the
// advert mark. The look follows ownership and the worn skin every frame, so
// a change made anywhere else shows at once.
class UISkinButton : public Component {
  public:
    Ref<Toggle> toggleInUse;
    Ref<GameObject> buttonGet;
    Skins skin = Skins::Default;
    // The price in coins as a plain whole number; it is what the purchase takes.
    Ref<Text> PriceText;
    bool GetByRewardAd = false;

    void Update() override;

    // Wears an owned skin; otherwise asks for the advert, buys it, or says
    // the coins are too few.
    void ClickOnSkin();
    // The rewarded advert's report: only the amounts 5 and 0 grant the skin.
    void rewardAdFinishedSkin(int value);

    // The number in PriceText; none (and an error in the log) when it is not a plain whole number.
    std::optional<int> Price() const;

  private:
    void getSkinByCoins(int price);
    void getSkinByRewardAd();
};

}  // namespace knot
