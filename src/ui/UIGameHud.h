#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "ui/UIPage.h"

namespace knot {

class GameObject;
class Image;
class RectTransform;
class Text;

// The level's HUD: the ropes the player may still draw, the back, reset and
// tip buttons, the tap-to-start panel of the first level after launch, and
// the tip hint, a nudge towards the tip button for a player who seems stuck
// (after repeated tries of a level, or after a long look at it). Each kind
// of hint shows once in the life of the installation, at most one per level
// scene until a hint or a tip is used in another one.
class UIGameHud : public UIPage {
  public:
    static inline Ref<UIGameHud> Instance;
    // The level scene in which the last hint showed or a tip was used.
    static inline std::string LastLevelTipHowToshowenSceneName;

    Ref<Text> ropesCount;
    Ref<Image> backButtonImage;
    Ref<Image> resetButtonImage;
    Ref<Image> tipButtonImage;
    Ref<RectTransform> ropeIcon;
    Ref<GameObject> backButton;
    Ref<GameObject> resetButton;
    Ref<GameObject> tipButton;
    Ref<Text> ropeCount;
    Ref<GameObject> tapTostartContainer;
    Ref<GameObject> tapToStartButton;
    Ref<GameObject> gameHud;
    Ref<GameObject> tapToStartexitButton;
    Ref<GameObject> TipHowTo;
    Ref<GameObject> tipHowToDimed;
    // The glyphs on the three buttons, filled by the layout: white on a
    // tinted face, a deep shade of the face once the face is too pale for white.
    std::vector<Ref<Image>> buttonIcons;
    double startUnscaledtime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void ShowHide(bool show) override;

    virtual void ShowGameHudStuff(bool show);
    virtual void ShowTapToStartContainer(bool show);
    virtual void ShowTapToStartButton(bool showtaptostart, bool showExit);
    bool IsTapToStartContainerVisible() const;
    // The tap-to-start panel's start button.
    void OnLevelStartStuff();
    void ShowTipHowTo(bool show);
    // The weather's tint for the three buttons.
    virtual void SetButtonColors(Color c);

    void ButtonBack();
    void ButtonReset();
    void ButtonNext();
    void ToggleShowGameHud();
    void ToggleGreenScreen();
    void ToggleHellFire();
    void ChangeSkin();

  private:
    void tipHowToShow();
    Sequence hideit();

    SequenceHandle hideCo_;
    // The faces' outline as the layout drew it, for the skies that keep it.
    std::optional<Color> layoutOutline_;
};

}  // namespace knot
