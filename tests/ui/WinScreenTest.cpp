/*
 * Checks the page shown after a win: a celebration first, then a second phase with coins, buttons
 * and offers, and the bonus for watching an advert. PlayAndWin brings a booted level to its win,
 * and UntilPhase2 waits out the celebration. Advert results arrive as events, and a pending
 * interstitial holds the second phase back. The tests read balance and counter separately, because
 * the balance changes at once while the counter takes about two seconds to follow. The last two
 * tests call static helpers and need no level.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/gui/Slider.h"
#include "engine/platform/Application.h"
#include "engine/platform/Services.h"
#include "engine/render/ParticleSystem.h"
#include "services/MaxMeditation.h"
#include "skins/UIShop.h"
#include "ui/ButtonPulse.h"
#include "ui/LevelPagesFixture.h"
#include "ui/TextBoxLerpValue.h"

namespace knot::test {
namespace {

class WinScreen : public LevelPagesTest {
  protected:
    // Plays the level into its normal-time phase, as when the last rope is drawn, and wins it.
    void PlayAndWin() {
        UntilPlaying();
        level()->PlayingInNormalTime();
        Seconds(0.6);
        gm().Win(level()->MoneyReward, level()->TipReward__);
        Frames(1);
    }
    bool Phase2() { return Active(win().winPhase2); }
    // Stops waiting at 300 frames, so a second phase that never comes fails the test instead of
    // hanging it.
    void UntilPhase2() {
        ASSERT_LT(FramesUntil([&] { return Phase2(); }), 300);
    }
    void Reward(int amount) {
        ads.events(AdFormat::Rewarded).RewardReceived.Invoke(AdReward{"coins", amount});
        ads.events(AdFormat::Rewarded).Hidden.Invoke();
    }
    std::string Money() { return win().moneyText->textbox->text; }
};

TEST_F(WinScreen, PhasesLabelsCountsAndTheBonus) {
    struct Case {
        const char* what;
        bool finishedBefore;
        const char* label;
        int shownAtPhase2;
        int winCoins;
        int bonusCoins;
        bool tipRow;
        bool nextPulses;
    };
    // Win and bonus add up to 400 in both rows: 100 + 300 the first time, 10 + 390 on a replay.
    // The label shows the bonus alone, and the tip row appears only for the first win.
    const Case cases[] = {
        {"first win of 100", false, "+300", 100, 100, 300, true, true},
        {"replay of a 100-coin level", true, "+390", 10, 10, 390, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BootAt(5, c.finishedBefore);
        // With every level finished the game starts on the next one.
        if (c.finishedBefore) GoTo("5");
        // The balance is taken just before the win, so the checks measure what the win adds,
        // whatever the boot started with.
        const int coins = gm().GetCurrentMoney();
        PlayAndWin();
        EXPECT_EQ(gm().GetCurrentMoney(), coins + c.winCoins);
        ASSERT_TRUE(win().IsShowen());
        EXPECT_EQ(win().levelCompletetext->text, "Level 5 Completed");
        EXPECT_TRUE(Active(win().winPhase1));
        EXPECT_FALSE(Phase2());
        EXPECT_EQ(win().x2TextBox->text, c.label);
        EXPECT_EQ(FindObjectsOfType<ParticleSystem>(false).size(), 10u) << "two bursts of five colours";

        const double opened = Time::time;
        UntilPhase2();
        EXPECT_NEAR(Time::time - opened, 2.5, 0.05) << "game seconds of celebration";
        EXPECT_FALSE(Active(win().winPhase1));
        EXPECT_TRUE(Active(win().buttonNext));
        EXPECT_EQ(win().buttonNext->GetComponent<ButtonPulse>()->enabled(), c.nextPulses);
        EXPECT_EQ(Active(win().tipContainer), c.tipRow);
        EXPECT_TRUE(Active(win().shopButton));
        AudioSource* ticking = win().moneyText->lerpSound.get();
        ASSERT_TRUE(ticking);
        EXPECT_TRUE(ticking->isPlaying()) << "the coins tick while they count";
        // Just over the two seconds the counter needs, so it has reached its end and the sound has
        // stopped.
        Seconds(2.1);
        EXPECT_EQ(Money(), std::to_string(c.shownAtPhase2));
        EXPECT_FALSE(ticking->isPlaying());
        if (c.tipRow) {
            EXPECT_EQ(win().tipText->textbox->text, "1");
        }

        recorded.Clear();
        // The first advert pays an amount that is not accepted. The button stays, so the offer can
        // be tried again; after the accepted amount it goes.
        win().WatchAdForX2();
        Reward(7);
        EXPECT_TRUE(Active(win().x2Button)) << "an amount other than 5 or 0 grants nothing";
        EXPECT_EQ(gm().GetCurrentMoney(), coins + c.winCoins);
        win().WatchAdForX2();
        Reward(5);
        EXPECT_FALSE(Active(win().x2Button));
        EXPECT_EQ(gm().GetCurrentMoney(), coins + c.winCoins + c.bonusCoins);
        Seconds(2.1);
        EXPECT_EQ(Money(), "400") << "the counter ends on the level's total";
        EXPECT_EQ(AnalyticsNames(),
                  (std::vector<std::string>{"Pressed_X3Button", "Ads_RewardAd_Displayed", "Pressed_X3Button",
                                            "Ads_RewardAd_Displayed", "Recieved_X3"}));
    }
}

TEST_F(WinScreen, WhatPhaseTwoOffersDependsOnTheLevel) {
    struct Case {
        const char* level;
        int upTo;
        bool next, nextPulses, shop, rate;
    };
    // Level 2 is too early for the pulse and the shop, 5 has both, and 16 adds the rating page. On
    // mission M3 the next button is hidden while its pulse component is still enabled, as the
    // component's flag does not depend on the object being active.
    const Case cases[] = {
        {"2", 2, true, false, false, false},
        {"5", 5, true, true, true, false},
        {"16", 16, true, true, true, true},
        {"M3", 2, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        BootAt(c.upTo, false, {{3, u'M', false, false, std::nullopt}});
        // Missions are entered by name after booting into an ordinary level; the record passed
        // above is what unlocks M3.
        if (c.level[0] == 'M') GoTo(c.level);
        PlayAndWin();
        UntilPhase2();
        EXPECT_EQ(Active(win().buttonNext), c.next);
        EXPECT_EQ(win().buttonNext->GetComponent<ButtonPulse>()->enabled(), c.nextPulses);
        EXPECT_EQ(Active(win().shopButton), c.shop);
        Frames(1);
        EXPECT_EQ(win().uiRateMePage->IsShowen(), c.rate);
        // The M3 row expects no key although the row for 16 has just set it, so the rows rely on
        // the key being gone after BootAt.
        EXPECT_EQ(Prefs::HasKey("RateMe"), c.rate);
        // The shop comes later than the rating page, so it gets its own wait. Its key records that
        // it has opened by itself.
        Seconds(0.7);
        EXPECT_EQ(Prefs::HasKey("ShowenSkinShopWindow"), c.shop);
        EXPECT_EQ(UIShop::Instance->IsShowen(), c.shop) << "the shop opens by itself once";
    }
}

TEST_F(WinScreen, ClosesWhenTheStateLeavesWinAndPhaseTwoNeverComes) {
    BootAt(5);
    PlayAndWin();
    // Well inside the 2.5 s celebration, so the state changes while the second phase is still
    // pending.
    Seconds(1);
    // Any state but Win; Lose keeps the level's own judgement from winning it again.
    gm().gameState = GameStates::Lose;
    Frames(1);
    EXPECT_FALSE(win().IsShowen());
    // Four seconds after the win in total, past the moment when the second phase would have come.
    Seconds(3);
    EXPECT_FALSE(Phase2());
    EXPECT_FALSE(win().IsShowen());
}

TEST_F(WinScreen, PhaseTwoWaitsForAnInterstitial) {
    BootAt(5);
    ads.interstitialReady = true;
    // One earlier win without an advert: this one makes two, and the pacing shows one at once.
    MaxMeditation::Instance->WonLevelsWithoutShowingInterAd = 1;
    PlayAndWin();
    // Just past the 2.5 s celebration: the advert has been requested, and the second phase waits
    // for it.
    Seconds(2.6);
    EXPECT_EQ(ads.Count("Show Interstitial"), 1);
    EXPECT_FALSE(Phase2());
    Seconds(3);
    EXPECT_FALSE(Phase2()) << "while the advert is on screen";
    // Closing the advert is what releases the second phase, one frame later, however long it was
    // on screen.
    ads.events(AdFormat::Interstitial).Hidden.Invoke();
    Frames(1);
    EXPECT_TRUE(Phase2());
}

// The tag is the part of the scene name before the first hyphen, so "12-Anything-Else" gives 12. A
// name without a hyphen is used whole.
TEST_F(WinScreen, TitleIsTheSceneTag) {
    EXPECT_EQ(UIWinLose::CompletedTitle("12-Anything-Else"), "Level 12 Completed");
    EXPECT_EQ(UIWinLose::CompletedTitle("M3-Gap"), "Level M3 Completed");
    EXPECT_EQ(UIWinLose::CompletedTitle("Tutorial"), "Level Tutorial Completed");
}

TEST(RateRequest, StorePageByPlatform) {
    // The links are global, so a copy is kept and put back at the end.
    const ServiceLinks saved = Services::links;
    Services::links.storePage = "https://example.org/maker";
    // Platform names as SDL gives them: the Mac is "Mac OS X".
    const std::pair<const char*, std::string> cases[] = {
        {"Android", "market://details?id=" + Application::identifier()},
        {"iOS", "https://example.org/maker"},
        {"Mac OS X", "https://example.org/maker"},
        {"Linux", ""},
        {"Windows", ""},
    };
    // Android builds its address from the application identifier and does not use storePage. iOS
    // and the Mac take storePage as it is, and the other two platforms get an empty address.
    for (const auto& [platform, address] : cases)
        EXPECT_EQ(UIWinLose::StoreAddress(platform), address) << platform;
    Services::links = saved;
}

}  // namespace
}  // namespace knot::test
