#include <gtest/gtest.h>

#include "ui/MenuFixture.h"
#include "ui/UIGameUpdate.h"
#include "ui/UISettings.h"

namespace knot {
namespace {

class MenuShots : public test::MenuTest {
  protected:
    void SetUp() override {
        rendered = true;
        MenuTest::SetUp();
    }
};

std::vector<LevelSaveInfo> Progress(int finished, int open) {
    std::vector<LevelSaveInfo> out;
    for (int n = 1; n <= finished + open; ++n)
        out.push_back({n, 0, false, n <= finished, std::nullopt});
    return out;
}

TEST_F(MenuShots, MainMenu) {
    BootToMenu(Progress(11, 1));
    Shot("main-menu");
}

TEST_F(MenuShots, LevelList) {
    BootToMenu(Progress(11, 1));
    levels().ShowLevelsMain();
    Frames(30);
    Shot("level-list");
}

TEST_F(MenuShots, MissionList) {
    auto records = Progress(11, 1);
    records.push_back({2, u'M', false, true, std::nullopt});
    records.push_back({1, u'M', false, false, std::nullopt});
    BootToMenu(records);
    levels().ShowLevelsMission();
    Frames(30);
    Shot("mission-list");
}

TEST_F(MenuShots, Settings) {
    BootToMenu(Progress(11, 1));
    FindObjectsOfType<UISettings>(true).front()->ShowHide(true);
    Frames(30);
    Shot("settings");
}

TEST_F(MenuShots, UpdateOfferAndLoading) {
    BootToMenu(Progress(11, 1));
    UIGameUpdate::Instance->ShowHide(true);
    Frames(30);
    Shot("update-offer");
    menu().StartLevel();
    Frames(2);
    Shot("loading");
}

}  // namespace
}  // namespace knot
