#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"

namespace knot {

class GameObject;
class Image;
class Text;

// One level's button on a list: open or locked, three stars once finished,
// a glow while open and unfinished, and a press that loads the level.
class UILevelButton : public Component {
  public:
    bool isOn = false;
    Ref<Image> ButtonMainImage;
    Sprite mainIsOnSprite = Sprite::Box({1, 1});
    Sprite mainIsOffSprite = Sprite::Box({1, 1});
    // Vector faces tell the states apart by colour as much as by shape.
    Color mainIsOnColor = Color::White();
    Color mainIsOffColor = Color::White();
    Ref<Image> iconImage;
    Sprite iconIsOnSprite = Sprite::Box({1, 1});
    Sprite iconIsOffSprite = Sprite::Box({1, 1});
    Ref<Text> leveltext;
    Color levelNumtextIsOnColor = Color::White();
    Color levelNumtextIsOffColor = Color::White();
    Ref<Image> star1, star2, star3;
    int starsCount = 0;
    Ref<GameObject> starParent;
    bool showGlow = true;
    Ref<GameObject> glow;
    int levelNum = 0;
    char16_t levelPrefix = 0;
    std::vector<EventList<>> onIsOn;
    std::vector<EventList<>> onIsOff;

    int LevelNum() const { return levelNum; }
    char16_t LevelPrefix() const { return levelPrefix; }
    // The level's tag: "12", or "M3" for a prefixed series.
    std::string LevelTag() const;

    void Init(int levelNum_, char16_t levelPrefix_);
    void SetIsOn(bool ison_, int starcount);
    int GetStarsCount() const { return starsCount; }
    // Loads the level when it is open (or, in the editor or the creative
    // version, any main-series level); otherwise plays the refusal sound.
    void LoadLevelButton();

  private:
    // The number's size as laid out; three digits get a smaller one, clear of the face's edges.
    float levelTextSize_ = 0;
    void setStars_Glow(int count);
};

}  // namespace knot
