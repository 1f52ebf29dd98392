/*
 * Checks the level and mission lists: how the button grid is laid out, how save records turn into
 * stars, glows and locks, how buttons start levels, and how missions are bought. A test makes save
 * records, boots to the main menu through MenuTest, then calls the managers directly or goes
 * through scripted taps and Back presses. Buttons are found by number and prefix, where 0 is the
 * main series and u'M' the missions. Loading a level takes frames, so those checks wait with
 * Frames or FramesUntil. Coins, unlocks and stored preferences carry over from step to step within
 * a test.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/gui/Image.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/gui/ScrollRect.h"
#include "engine/gui/Text.h"
#include "engine/platform/Prefs.h"
#include "ui/MenuFixture.h"
#include "ui/UIBuyMission.h"
#include "ui/UIGlobal.h"

namespace knot {
namespace {

class LevelSelect : public test::MenuTest {
  protected:
    // Builds records for main levels numbered from 1 without gaps, the finished ones first and the
    // open ones after them. Records(2, 1) gives levels 1 and 2 as finished and level 3 as open;
    // level 4 has no record and so counts as locked. The extra records, such as missions, go in at
    // the end unchanged.
    static std::vector<LevelSaveInfo> Records(int finished, int open, std::vector<LevelSaveInfo> more = {}) {
        std::vector<LevelSaveInfo> out;
        for (int n = 1; n <= finished + open; ++n)
            out.push_back({n, 0, false, n <= finished, std::nullopt});
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
    static bool Active(const Ref<GameObject>& go) { return go && go->activeSelf(); }
    static bool Active(const Ref<Image>& im) { return im && im->gameObject().activeSelf(); }
    // Searches depth first and tests each child before going into it, so with equal names the
    // first one met in that order wins. Returns null when nothing below t has the name; t itself
    // is not tested.
    static GameObject* Child(Transform& t, const std::string& name) {
        for (Transform* c : t.children()) {
            if (c->gameObject().name == name) return &c->gameObject();
            if (GameObject* g = Child(*c, name)) return g;
        }
        return nullptr;
    }
    // Dereferences the button without a check, so the mission must exist in the build that was
    // booted. The purchase component sits on the button or above it in the hierarchy.
    UIBuyMission& Buy(int mission) { return *Button(mission, u'M')->GetComponentInParent<UIBuyMission>(); }
};

TEST_F(LevelSelect, TheGridHasRowsOfFourAndTheMissionsTheirOwnNames) {
    BootToMenu();
    Transform& grid = levels().levelButtonsParent->transform();
    // 103 main levels in rows of four: 25 full rows hold 100 and the 26th holds the remaining
    // three.
    ASSERT_EQ(grid.children().size(), 26u);
    for (std::size_t r = 0; r < 25; ++r)
        EXPECT_EQ(grid.children()[r]->children().size(), 4u) << r;
    const auto& last = grid.children()[25]->children();
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0]->gameObject().name, "UILevelButton_101");
    EXPECT_EQ(last[2]->gameObject().name, "UILevelButton_103");
    // Both indices start at zero: row 1, place 2 is 1 * 4 + 2 + 1 = 7.
    EXPECT_EQ(grid.children()[1]->children()[2]->gameObject().name, "UILevelButton_7");
    // The missions run as far as the build's (M4-Drop): none is sold that cannot be played.
    EXPECT_FALSE(Button(5, u'M'));
    for (int m = 1; m <= 4; ++m) {
        UILevelButton* b = Button(m, u'M');
        ASSERT_TRUE(b) << m;
        EXPECT_EQ(b->gameObject().name, "UILevelButton_M" + std::to_string(m));
        EXPECT_EQ(b->leveltext->text, std::to_string(m));
    }
    // The 103 main levels and the 4 missions share one list.
    EXPECT_EQ(levels().allButtons.size(), 107u);

    // The prefix is matched exactly: an unknown letter and the lower-case m both give -1 rather
    // than 0 or the mission count.
    const std::pair<char16_t, int> counts[] = {{0, 103}, {u'M', 4}, {u'a', -1}, {u'm', -1}};
    for (auto [prefix, n] : counts)
        EXPECT_EQ(levels().GetLevelCounts(prefix), n);
}

// The series are as long as the build's levels; a build without a series keeps its default length.
TEST_F(LevelSelect, TheSeriesRunAsFarAsTheBuildsLevels) {
    // Has to be set before Boot, since the series lengths come from the levels the build has at
    // that moment. Here no mission is among them, so the missions fall back to 5 while the main
    // series ends at 16.
    moreLevels = {"16-Sixteen"};
    Boot({}, false);
    EXPECT_EQ(levels().GetLevelCounts(0), 16);
    EXPECT_EQ(levels().GetLevelCounts(u'M'), 5);
    EXPECT_TRUE(Button(16) && !Button(17));
    moreLevels = {"M2-Two"};
    Boot({}, false);
    EXPECT_EQ(levels().GetLevelCounts(0), UILevelButtonManager::kMainSeriesLength);
    EXPECT_EQ(levels().GetLevelCounts(u'M'), 2);
}

TEST_F(LevelSelect, ButtonsShowStarsForFinishedAGlowForOpenAndALockForLocked) {
    BootToMenu(Records(2, 1));
    struct Case {
        int level;
        bool on, stars, glow, lock;
    };
    // Levels 1 and 2 are finished, 3 is open, and the rest have no record. Level 4 is the first
    // locked one and 103 the last of the series, so both ends of the locked range are covered.
    const Case cases[] = {{1, true, true, false, false},
                          {2, true, true, false, false},
                          {3, true, false, true, false},
                          {4, false, false, false, true},
                          {103, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        UILevelButton* b = Button(c.level);
        EXPECT_EQ(b->isOn, c.on);
        EXPECT_EQ(b->GetStarsCount(), c.stars ? 3 : 0);
        EXPECT_EQ(Active(b->starParent), c.stars);
        EXPECT_EQ(Active(b->starParent) && Active(b->star3), c.stars);
        EXPECT_EQ(Active(b->glow), c.glow);
        // The search does not look at the active flag, so it finds the Lock object on open buttons
        // too, where it is switched off.
        EXPECT_EQ(Child(b->transform(), "Lock")->activeSelf(), c.lock);
        EXPECT_EQ(b->ButtonMainImage->color, c.on ? b->mainIsOnColor : b->mainIsOffColor);
        EXPECT_EQ(b->leveltext->color, c.on ? b->levelNumtextIsOnColor : b->levelNumtextIsOffColor);
    }

    // A win refreshes the looks: level 3 gets its stars, level 4 opens and glows.
    gm().win_Level(0, 3, 100, 0);
    // Winning and unlocking are two separate calls: the first gives level 3 its stars and ends its
    // glow, the second opens level 4. The buttons are read straight afterwards, without a frame in
    // between.
    gm().unlock_Level(0, 4, true);
    EXPECT_EQ(Button(3)->GetStarsCount(), 3);
    EXPECT_FALSE(Active(Button(3)->glow));
    EXPECT_TRUE(Button(4)->isOn);
    EXPECT_TRUE(Active(Button(4)->glow));
}

TEST_F(LevelSelect, OpenButtonsLoadTheirLevelAndLockedOnesRefuse) {
    // Levels 1 to 3 can be played, so 37 is locked by its record and 3 can be tapped later in the
    // test.
    BootToMenu(Records(1, 2));
    Button(37)->LoadLevelButton();
    Frames(3);
    EXPECT_EQ(GameManager::currentLevelSceneName, "") << "a locked level does not load";

    // The flag lifts the lock for numbered levels but not for missions, which have to be bought.
    gm().CreativeVersion = true;
    Button(4, u'M')->LoadLevelButton();
    Frames(3);
    EXPECT_EQ(GameManager::currentLevelSceneName, "") << "a locked mission never loads";
    Button(37)->LoadLevelButton();
    ASSERT_LT(FramesUntil([&] { return level() != nullptr; }, 60), 60)
        << "the creative version opens any level";
    EXPECT_EQ(GameManager::currentLevelSceneName, "37-Deep");
    // Switched off again so that level 3 below starts because of its own record and not because of
    // the flag.
    gm().CreativeVersion = false;

    gm().ExitLevel();
    // Waits for both conditions: the level object can be gone while the unloading is still under
    // way, and the next load should not start before that ends.
    ASSERT_LT(FramesUntil([&] { return !level() && !gm().unloading; }, 60), 60);
    Frames(20);
    levels().ShowLevelsMain();
    Frames(20);
    // Goes through a real pointer press at the button's centre, so the list has to be shown and
    // laid out first; the earlier cases call the handler directly.
    TapOn(*Button(3));
    ASSERT_LT(FramesUntil([&] { return level() != nullptr; }, 60), 60);
    EXPECT_EQ(GameManager::currentLevelSceneName, "3-Third");
    EXPECT_FALSE(levels().IsShowen()) << "starting a level closes the menu";
    EXPECT_FALSE(levels().uiPageLevels->IsShowen()) << "and the list with it";

    gm().ExitLevel();
    ASSERT_LT(FramesUntil([&] { return !level() && !gm().unloading; }, 60), 60);
    Frames(20);
    EXPECT_TRUE(levels().uiPageLevels->IsShowen()) << "back from the level, the list it was picked from";
    EXPECT_FALSE(levels().uiPageLevelsMission->IsShowen());
    PressBack();
    EXPECT_FALSE(levels().uiPageLevels->IsShowen()) << "the list is the top page again";
    EXPECT_TRUE(levels().IsShowen());
    // Closing and reopening the menu must not bring back the list, which Back has already closed.
    // Only a list that was open when a level started returns by itself.
    levels().ShowHide(false);
    levels().ShowHide(true);
    EXPECT_FALSE(levels().uiPageLevels->IsShowen()) << "a closed list stays closed";
}

TEST_F(LevelSelect, TheFirstOpeningScrollsToTheLastOpenLevelOnce) {
    // 36 finished and one open make 37 the last open level, far enough down that level 1 cannot be
    // in view with it.
    BootToMenu(Records(36, 1));
    levels().ShowLevelsMain();
    Frames(3);
    ScrollRect& scroll = *levels().levelsScroll;
    // Compares world corners, where index 0 is the lower left and 2 the upper right. A button
    // counts as in view only if its whole height lies inside the scroll area; a partly cut one
    // does not.
    auto inView = [&](UILevelButton* b) {
        Vec3 v[4], c[4];
        scroll.GetComponent<RectTransform>()->GetWorldCorners(v);
        b->GetComponent<RectTransform>()->GetWorldCorners(c);
        return c[0].y >= v[0].y && c[2].y <= v[2].y;
    };
    EXPECT_TRUE(inView(Button(37)));
    EXPECT_FALSE(inView(Button(1)));
    // The flag has dropped after the first opening, and the second opening below leaves the scroll
    // position alone.
    EXPECT_FALSE(levels().onetime);

    // Scrolled back to the top, the list stays there when opened again.
    scroll.SetVerticalNormalizedPosition(1);
    levels().CloseAllLevelLists();
    levels().ShowLevelsMain();
    Frames(3);
    EXPECT_TRUE(inView(Button(1)));
}

TEST_F(LevelSelect, MissionPurchaseNeedsTheWholePrice) {
    BootToMenu(Records(1, 0));
    const int price = levels().GetMissionPrice("M2");
    ASSERT_GT(price, 0);
    UIBuyMission& buy = Buy(2);
    EXPECT_EQ(buy.price, price);
    EXPECT_EQ(buy.priceText->text, std::to_string(price));

    // One coin short: the purchase is refused, the message page opens, and neither the balance nor
    // the lock changes.
    gm().AddMoney(price - 1);
    buy.OnClickBuy();
    UIPage* message = UIGlobal::Instance->messageNotEnoughMoney.get();
    EXPECT_TRUE(message->IsShowen());
    EXPECT_EQ(gm().GetCurrentMoney(), price - 1);
    EXPECT_FALSE(gm().IsLevelUnlocked(2, u'M'));
    EXPECT_FALSE(Button(2, u'M')->isOn);
    message->ShowHide(false);

    // The missing coin brings the balance to exactly the price, which is enough, and the purchase
    // leaves 0.
    gm().AddMoney(1);
    buy.OnClickBuy();
    EXPECT_FALSE(message->IsShowen());
    EXPECT_EQ(gm().GetCurrentMoney(), 0);
    EXPECT_TRUE(gm().IsLevelUnlocked(2, u'M'));
    EXPECT_TRUE(Button(2, u'M')->isOn);
    EXPECT_EQ(buy.playBtnBackground->color, buy.ownedColor);

    // Owned: another press takes nothing and shows nothing.
    gm().AddMoney(price);
    buy.OnClickBuy();
    EXPECT_EQ(gm().GetCurrentMoney(), price);
    EXPECT_FALSE(message->IsShowen());
}

TEST_F(LevelSelect, AnOwnedMissionShowsItsPlayButtonAtLaunch) {
    // The record marks mission 3 as unlocked but not finished; being owned is enough for the play
    // look. Mission 4 has no record and serves as the counterexample.
    BootToMenu(Records(1, 0, {{3, u'M', false, false, std::nullopt}}));
    EXPECT_EQ(Buy(3).playBtnBackground->color, Buy(3).ownedColor);
    EXPECT_NE(Buy(4).playBtnBackground->color, Buy(4).ownedColor);
}

TEST_F(LevelSelect, AMissionWithoutAPriceIsLoggedAndCannotBeBought) {
    BootToMenu();
    LogCapture log;
    EXPECT_EQ(levels().GetMissionPrice("M9"), -1);
    EXPECT_TRUE(log.Contains("mission M9 has no price"));
    UIBuyMission& buy = Buy(1);
    // -1 is what GetMissionPrice returns for a missing price. A balance of 10 is greater than -1,
    // so a plain comparison with the balance would let this purchase through; the handler has to
    // refuse the price itself.
    buy.price = -1;
    gm().AddMoney(10);
    buy.OnClickBuy();
    EXPECT_FALSE(gm().IsLevelUnlocked(1, u'M'));
    EXPECT_EQ(gm().GetCurrentMoney(), 10);
}

TEST_F(LevelSelect, TheMissionAlarmGoesForGoodWhenTheListIsFirstOpened) {
    BootToMenu();
    EXPECT_TRUE(levels().alarmMission->activeSelf());
    levels().ShowLevelsMission();
    EXPECT_FALSE(levels().alarmMission->activeSelf());
    EXPECT_TRUE(Prefs::HasKey("MissionButtonPressed"));
    // A second boot in the same test stands for the next launch: the stored key keeps the alarm
    // off from the start.
    BootToMenu();
    EXPECT_FALSE(levels().alarmMission->activeSelf());
}

TEST_F(LevelSelect, BackClosesTheTopPageOnly) {
    BootToMenu();
    levels().ShowLevelsMain();
    Frames(15);
    // Opened after the list, so the message is the top page and takes the first Back press; the
    // list takes the second.
    UIGlobal::Instance->ShowmessageNotEnoughMoney();
    Frames(15);
    PressBack();
    EXPECT_FALSE(UIGlobal::Instance->messageNotEnoughMoney->IsShowen());
    EXPECT_TRUE(levels().uiPageLevels->IsShowen());
    PressBack();
    EXPECT_FALSE(levels().uiPageLevels->IsShowen());
    EXPECT_TRUE(levels().IsShowen()) << "the main menu stays";
    PressBack();
    EXPECT_TRUE(levels().IsShowen());
}

}  // namespace
}  // namespace knot
