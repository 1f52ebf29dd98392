#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "ui/UIPage.h"

namespace knot {

class HorizontalLayoutGroup;
class RectTransform;
class ScrollRect;
class UILevelButton;

struct MissionPrice {
    std::string Name;  // the mission's level tag, "M1"
    int Price = 0;     // coins
};

// The level-select page: it builds one button per level once, refreshes
// their looks when progress changes, and opens the main-series grid (rows
// of four, scrolled to the last open level the first time it is seen) and
// the mission list. It also tells the catalogue how many levels a series has.
class UILevelButtonManager : public UIPage {
  public:
    static inline Ref<UILevelButtonManager> Instance;
    // The main series' length before the build says otherwise.
    static constexpr int kMainSeriesLength = 103;
    static inline int lastLevelNumber = kMainSeriesLength;

    Ref<ScrollRect> levelsScroll;
    Ref<UIPage> uiPageLevels;
    Ref<UIPage> uiPageLevelsMission;
    Ref<GameObject> levelButtonsParent;
    Ref<GameObject> levelButtonsMissionParent;
    int lastLevelNumberMissions = 5;
    char16_t PrefixMissions = u'M';
    Prefab<UILevelButton> levelButtonPrefab;
    Prefab<UILevelButton> levelButtonPrefabMission;
    Prefab<HorizontalLayoutGroup> horizentalLayoutPrefab;
    std::vector<Ref<UILevelButton>> allButtons;
    std::vector<MissionPrice> missionPrices;
    Ref<GameObject> alarmMission;
    bool onetime = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void ShowHide(bool show) override;

    // 103 for the main series, lastLevelNumberMissions for missions, -1 otherwise.
    int GetLevelCounts(char16_t prefix) const;
    virtual void UpdateLevelButtons();
    // The price of the mission with tag `name`; -1, with a logged error, when
    // the layout gives it none (the mission then cannot be bought).
    int GetMissionPrice(const std::string& name) const;

    void ShowLevelsMain();
    void ShowLevelsMission();
    void CloseAllLevelLists();

    // The button of a level, or null.
    UILevelButton* FindButton(int levelNum, char16_t prefix) const;

  private:
    void addbuttons(char16_t prefix, int levelcount, GameObject* parent, int colCount,
                    const Prefab<HorizontalLayoutGroup>& hLayoutPrefab,
                    const Prefab<UILevelButton>& buttonPrefab);
    void buttonsUpdate(char16_t prefix);
    void snapToLastUnlockedLevel();
    static void scrollRectSnapTo(ScrollRect& scroller, RectTransform& child);

    // Which lists were open when the page was last hidden.
    bool levelsListOpen_ = false;
    bool missionListOpen_ = false;
};

}  // namespace knot
