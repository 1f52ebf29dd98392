#pragma once
#include "content/ui/UiStyle.h"

namespace knot {

class TextBoxLerpValue;
class UIWinLose;

// Pieces of the in-level pages, in the shared style.
namespace ui {

// The HUD's rope counter: a cream pill with the number and a coil of rope,
// and a caption under it.
struct RopeCounter {
    RectTransform* pill = nullptr;
    RectTransform* icon = nullptr;
    Text* number = nullptr;
    Text* caption = nullptr;
};
RopeCounter MakeRopeCounter(Transform& parent, Vec2 anchor, Vec2 position);

// A coil of rope in the rope's own colours.
RectTransform* MakeRopeIcon(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position,
                            float size);

// One row of the win screen's rewards: an icon in a well and a counting number.
struct RewardRow {
    RectTransform* row = nullptr;
    TextBoxLerpValue* counter = nullptr;
};
RewardRow MakeRewardRow(Transform& parent, const std::string& name, Icon icon, Vec2 position);

// A red mark with "!" on the top-right corner of a button: something new there.
RectTransform* MakeAlarmMark(RectTransform& button);

// The win screen's title on a gold ribbon, with three stars over it.
struct Ribbon {
    RectTransform* rect = nullptr;
    Text* title = nullptr;
};
Ribbon MakeRibbon(Transform& parent, Vec2 position);

// The rate request of the win screen: five stars to choose from and a
// button that hands a good rating to the store. Sets the screen's slider.
UIPage* BuildRateRequest(UIWinLose& screen);

}  // namespace ui
}  // namespace knot
