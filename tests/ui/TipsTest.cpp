/*
 * Checks the tip page: spending a tip, drawing its lines, earning one from an advert, and the look
 * of the tip button. A test boots into level 5, sets the tip count, waits for play to begin and
 * then calls the page's handlers. Advert results are fed in as events, and analytics are read from
 * the recorder. The tip count and the record of the paid level outlast a single play, while the
 * drawn lines do not.
 */
#include <gtest/gtest.h>

#include "engine/gui/Image.h"
#include "engine/render/LineRenderer.h"
#include "ui/LevelPagesFixture.h"

namespace knot::test {
namespace {

class Tips : public LevelPagesTest {
  protected:
    // Raises the reward first and the closing of the advert second. The amount is passed on as it
    // stands; whether it counts is up to the page.
    void Reward(int amount) {
        ads.events(AdFormat::Rewarded).RewardReceived.Invoke(AdReward{"tip", amount});
        ads.events(AdFormat::Rewarded).Hidden.Invoke();
    }
    bool Paid() { return gm().HasAlreadyBoughtTip(0, 5); }
};

// One tip per level, for good: spent once in a play, drawn again for free
// in every later play, without the page.
TEST_F(Tips, ATipIsSpentOncePerPlayAndRedrawnFreeLater) {
    BootAt(5);
    // Set before play begins, so the page already has its two tips when it opens.
    gm().OtherSaveInfo_.TipCount = 2;
    UntilPlaying();
    tips().ShowHide(true);
    EXPECT_TRUE(tips().IsShowen());
    EXPECT_EQ(tips().tipCountText->text, "2");
    EXPECT_TRUE(tips().buttonUse->interactable);
    recorded.Clear();
    tips().UseaTip();
    // The repeated press must neither take a second tip nor draw the lines twice: the count goes
    // from 2 to 1 and stays there.
    tips().UseaTip();
    EXPECT_EQ(gm().GetTipCount(), 1);
    EXPECT_EQ(TipLines(), 2) << "one line per rope, drawn once";
    EXPECT_TRUE(Paid());
    EXPECT_EQ(AnalyticsNames(), std::vector<std::string>{"Tip_Use"});
    EXPECT_EQ(tips().buttonImage->color, tips().UsedButtonColor);
    tips().ShowHide(false);
    Seconds(16);
    EXPECT_FALSE(Active(hud().TipHowTo)) << "no hint in a level whose tip is used";

    ResetAndWait();
    EXPECT_EQ(TipLines(), 0) << "a fresh play starts without the hint";
    // For a paid level the same call draws the lines at once instead of showing the page, and the
    // count stays at 1.
    tips().ShowHide(true);
    EXPECT_FALSE(tips().IsShowen()) << "a paid hint does not open the page";
    EXPECT_EQ(TipLines(), 2);
    EXPECT_EQ(gm().GetTipCount(), 1);
    // Empties the rope allowance by hand; the lines lose their points in the next frame.
    level()->CurrentRopeManager->RopeCount = 0;
    Frames(1);
    for (TipPreviewLineRope* line : FindObjectsOfType<TipPreviewLineRope>(false))
        EXPECT_EQ(line->lineRenderer->positionCount(), 0) << "lines go once the allowance is spent";
}

// The used look is on the HUD's tip button, the one in sight during play;
// closing the page without a tip leaves the weather's tint on it alone.
TEST_F(Tips, TheHudTipButtonWearsTheUsedLook) {
    BootAt(5);
    gm().OtherSaveInfo_.TipCount = 1;
    UntilPlaying();
    Image& face = *hud().tipButtonImage;
    // Page and HUD refer to the same Image, so a colour set by one is seen through the other.
    ASSERT_EQ(tips().buttonImage.get(), &face);
    const Color tint{0.2f, 0.3f, 0.4f, 1};
    hud().SetButtonColors(tint);
    // Read back from the image rather than taken from tint, so the check compares before and after
    // without relying on how the tint is applied.
    const Color tinted = face.color;
    tips().ShowHide(true);
    tips().ShowHide(false);
    EXPECT_EQ(face.color, tinted);
    tips().ShowHide(true);
    tips().UseaTip();
    tips().ShowHide(false);
    EXPECT_EQ(face.color, tips().UsedButtonColor);
}

TEST_F(Tips, AnAdvertEarnsATipThatIsSpentAtOnce) {
    BootAt(5);
    gm().OtherSaveInfo_.TipCount = 0;
    UntilPlaying();
    tips().ShowHide(true);
    EXPECT_FALSE(tips().buttonUse->interactable) << "no tips to use";
    tips().UseaTip();
    EXPECT_EQ(TipLines(), 0) << "nothing to spend";
    EXPECT_EQ(gm().GetTipCount(), 0);

    recorded.Clear();
    tips().WatchAdForTip();
    Reward(7);
    EXPECT_EQ(TipLines(), 0) << "an amount other than 5 or 0 grants nothing";
    tips().WatchAdForTip();
    // Here an amount of 0 still earns one tip, which is used immediately. The count therefore ends
    // at 0 again, and the lines and the paid mark are the proof that the tip existed.
    Reward(0);
    EXPECT_EQ(gm().GetTipCount(), 0);
    EXPECT_EQ(TipLines(), 2);
    EXPECT_TRUE(Paid());
    EXPECT_FALSE(tips().IsShowen());
    const std::vector<std::string> names = AnalyticsNames();
    // Two adverts give two pairs of press and display. The refused one adds nothing more; the
    // granted one adds the use of the tip first and its receipt second.
    EXPECT_EQ(names, (std::vector<std::string>{"Pressed_GetMoreTips_Button", "Ads_RewardAd_Displayed",
                                               "Pressed_GetMoreTips_Button", "Ads_RewardAd_Displayed",
                                               "Tip_Use", "Recieved_Tips"}));
    for (const auto& e : recorded.events) {
        if (e.name == "analytics:Pressed_GetMoreTips_Button") {
            EXPECT_EQ(e.parameters, (AnalyticsParameters{{Analytics::ParameterLevelName, "5"}}));
        }
    }
}

TEST_F(Tips, TheEndOfTheLevelClosesThePage) {
    BootAt(5);
    UntilPlaying();
    tips().ShowHide(true);
    gm().Win(level()->MoneyReward, level()->TipReward__);
    Frames(1);
    EXPECT_FALSE(tips().IsShowen());
}

}  // namespace
}  // namespace knot::test
