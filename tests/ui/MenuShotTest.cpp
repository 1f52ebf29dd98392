/*
 * Takes pictures of the menu pages through the real renderer and writes them to the temporary
 * folder. Each test boots with the same progress, opens one or two pages, waits for them to settle
 * and calls Shot. The main menu test also measures its picture; the others check little beyond
 * that the page can be drawn.
 */
#include <gtest/gtest.h>

#include "engine/gui/Text.h"
#include "ui/MenuFixture.h"
#include "ui/UIGameUpdate.h"
#include "ui/UIGlobal.h"
#include "ui/UISettings.h"

namespace knot {
namespace {

class MenuShots : public test::MenuTest {
  protected:
    void SetUp() override {
        // MenuTest adds its RenderSystem during boot, and only if this is already true. Set later,
        // it would leave Shot without a renderer and with an empty bitmap.
        rendered = true;
        MenuTest::SetUp();
    }
};

// The same records for each picture: Progress(11, 1) has levels 1 to 11 finished and 12 open.
std::vector<LevelSaveInfo> Progress(int finished, int open) {
    std::vector<LevelSaveInfo> out;
    for (int n = 1; n <= finished + open; ++n)
        out.push_back({n, 0, false, n <= finished, std::nullopt});
    return out;
}

TEST_F(MenuShots, MainMenu) {
    BootToMenu(Progress(11, 1));
    Bitmap shot = Shot("main-menu");
    // The version text stands on a dark tab, not straight on the white clouds.
    ASSERT_TRUE(UIGlobal::Instance && UIGlobal::Instance->versiontext);
    Transform* tab = UIGlobal::Instance->transform().Find("VersionTab");
    ASSERT_TRUE(tab);
    Vec3 c[4];
    tab->gameObject().GetComponent<RectTransform>()->GetWorldCorners(c);
    Vec3 t[4];
    UIGlobal::Instance->versiontext->rectTransform()->GetWorldCorners(t);
    // The text box can be wider than its text, so the ends of the text are worked out from the
    // box's centre and half the scaled width. A box from 100 to 300 with text 120 wide has its
    // text from 140 to 260.
    const float textWidth = UIGlobal::Instance->versiontext->PreferredSize().x * tab->lossyScale().x;
    EXPECT_LT(c[0].x, (t[0].x + t[2].x - textWidth) / 2) << "the tab reaches past the text's left end";
    EXPECT_GT(c[2].x, (t[0].x + t[2].x + textWidth) / 2) << "and past its right end";
    // Samples six pixels inside the tab's left edge at half its height, to hit the tab's own
    // colour and not a letter.
    Color32 under = shot.AtScreen({c[0].x + 6, (c[0].y + c[2].y) / 2});
    EXPECT_LT(under.r + under.g + under.b, 3 * 160) << "dark enough for white type";
}

TEST_F(MenuShots, LevelList) {
    BootToMenu(Progress(11, 1));
    levels().ShowLevelsMain();
    Frames(30);
    Shot("level-list");
}

TEST_F(MenuShots, MissionList) {
    auto records = Progress(11, 1);
    // Mission 2 is finished and mission 1 only open, so the picture shows both looks beside the
    // missions without a record.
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
