/*
 * Drives the skin shop in the main scene as a player would: it opens the shop, presses skin
 * buttons and lets the fake advert service report rewards. The effects are read in four places:
 * the skin record, the coins, the buttons and messages on screen, and the recorded analytics
 * events. Price cases start from a fresh installation, since a bought skin and spent coins would
 * carry over. Events are cleared just before the action under test, because opening the shop is
 * itself reported.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/gui/Text.h"
#include "engine/gui/Toggle.h"
#include "services/FakeServices.h"
#include "services/MaxMeditation.h"
#include "skins/SkinFixture.h"
#include "skins/UIShop.h"
#include "skins/UISkinButton.h"
#include "ui/TextBoxLerpValue.h"

namespace knot::test {
namespace {

// The main scene's shop with recorded analytics and an advert service the test drives.
class Shop : public SkinFlowTest, protected FakeServiceSet {
  protected:
    void SetUp() override {
        // The fake services have to be connected before the scene boots and starts using them.
        // TearDown goes the other way round, so that the scene is gone before they are
        // disconnected.
        Connect();
        SkinFlowTest::SetUp();
    }
    void TearDown() override {
        SkinFlowTest::TearDown();
        Disconnect();
    }
    // Starts again from a fresh installation with `coins`.
    void Fresh(int coins) {
        // The old engine must be gone before its data folder is deleted, so that nothing it still
        // does while closing ends up in the new installation.
        engine.reset();
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
        Boot();
        gm().AddMoney(coins);
        recorded.Clear();
    }

    UIShop& shop() { return *UIShop::Instance; }
    UISkinButton& Button(Skins s) {
        for (UISkinButton* b : FindObjectsOfType<UISkinButton>(true))
            if (b->skin == s) return *b;
        // The function returns a reference and has no null to give back, so a button missing from
        // the scene ends the test here with its name.
        throw std::runtime_error(std::string("no shop button for ") + ToString(s));
    }
    bool MessageShown() { return shop().UINotEnoughMoneyMassage->IsShowen(); }
    // The shop's own events, item names included ("Buy_Skin_ByCoin WhiteCharacter").
    std::vector<std::string> ShopEvents() const {
        std::vector<std::string> out;
        for (const auto& e : recorded.events) {
            if (e.name.find("Skin") == std::string::npos) continue;
            // Drops the service prefix up to the colon. Without a colon, npos + 1 wraps to 0 and
            // the whole name stays.
            std::string line = e.name.substr(e.name.find(':') + 1);
            for (const auto& [key, value] : e.parameters)
                line += " " + value;
            out.push_back(line);
        }
        return out;
    }
};

// What each button shows follows the record and the worn skin every frame,
// whoever changed them.
TEST_F(Shop, TheButtonsFollowOwnershipAndTheWornSkinEveryFrame) {
    // Owned and worn are independent: the toggle object is present for an owned skin, its tick
    // marks the worn one, and the get button shows while the skin is not owned.
    auto expect = [&](Skins s, bool owned, bool worn) {
        UISkinButton& b = Button(s);
        EXPECT_EQ(b.toggleInUse->gameObject().activeSelf(), owned) << ToString(s);
        EXPECT_EQ(b.toggleInUse->isOn(), worn) << ToString(s);
        EXPECT_EQ(b.buttonGet->activeSelf(), !owned) << ToString(s);
    };
    shop().ShowHide(true);
    Frames(1);
    expect(Skins::Default, true, true);
    expect(Skins::WhiteCharacter, false, false);

    skins().BuySkinAndUse(Skins::WhiteCharacter, 0);
    Frames(1);
    expect(Skins::Default, true, false);
    expect(Skins::WhiteCharacter, true, true);

    gm().CreativeVersion = true;
    gm().ChangeSkin();  // worn without being owned
    Frames(1);
    expect(Skins::WhiteCharacter, true, false);
    expect(Skins::BlackCharacter, false, true);
}

TEST_F(Shop, PressingASkin) {
    struct Case {
        const char* what;
        int coins;
        std::function<void()> before;
        Skins press;
        Skins worn;
        int coinsAfter;
        bool message;
        std::vector<std::string> events;
        int errors = 0;
    };
    // Read from the button in the scene, so the rows for the exact price and for one coin short
    // follow the layout when the price changes.
    const int white = Button(Skins::WhiteCharacter).Price().value();
    std::vector<Case> cases{
        {"the skin worn", 1000, nullptr, Skins::Default, Skins::Default, 1000, false, {}},
        {"an owned skin",
         1000,
         [&] {
             // Buys at no cost and then puts the default back on, so that the press finds the skin
             // owned but not worn.
             skins().BuySkinAndUse(Skins::WhiteCharacter, 0), skins().SetCurrentSkinAndUse(Skins::Default);
         },
         Skins::WhiteCharacter,
         Skins::WhiteCharacter,
         1000,
         false,
         {}},
        {"exactly the price",
         white,
         nullptr,
         Skins::WhiteCharacter,
         Skins::WhiteCharacter,
         0,
         false,
         {"Buy_Skin_ByCoin WhiteCharacter"}},
        {"one coin short", white - 1, nullptr, Skins::WhiteCharacter, Skins::Default, white - 1, true, {}},
        {"a price that is no number",
         100000,
         [&] { Button(Skins::WhiteCharacter).PriceText->text = "3OO"; },
         Skins::WhiteCharacter,
         Skins::Default,
         100000,
         false,
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.coins);
        shop().ShowHide(true);
        // Runs after Fresh, because the buttons it touches belong to the newly booted scene.
        if (c.before) c.before();
        recorded.Clear();
        LogCapture log;
        Button(c.press).ClickOnSkin();
        Frames(1);
        EXPECT_EQ(skins().GetCurrentSkin(), c.worn);
        EXPECT_EQ(gm().GetCurrentMoney(), c.coinsAfter);
        EXPECT_EQ(MessageShown(), c.message);
        EXPECT_EQ(ShopEvents(), c.events);
        EXPECT_EQ(log.errors(), c.errors) << log.text();
    }
    // The last purchase counts the shop's coins down to what is left.
    Fresh(white + 50);
    shop().ShowHide(true);
    Button(Skins::WhiteCharacter).ClickOnSkin();
    // No frame has passed since the press: the target is already 50 while the number shown is
    // still on its way down.
    EXPECT_EQ(shop().MoneybartextShop->targetValue, 50);
    EXPECT_TRUE(shop().MoneybartextShop->IsCounting());
}

// The advert skin: asked for with the shop's own listener alone, granted only
// for the amounts the service reports for a watched advert, never for coins.
TEST_F(Shop, TheAdvertSkin) {
    gm().AddMoney(40);
    MaxMeditation& ads_ = *MaxMeditation::Instance;
    int stale = 0;
    // A listener left over from another advert. The press must remove it, or that other reward
    // would be granted as well; hence one listener afterwards and a stale count of 0.
    ads_.OnRewardAdCompleted.AddListener([&](int) { ++stale; });
    Frames(2);  // the advert service is up and a rewarded advert loaded
    recorded.Clear();
    UISkinButton& shadow = Button(Skins::BlackCharacter);
    ASSERT_TRUE(shadow.GetByRewardAd);
    shadow.ClickOnSkin();
    EXPECT_EQ(ShopEvents(), std::vector<std::string>{"Pressed_GetSkinByRewardAd BlackCharacter"});
    EXPECT_EQ(ads.Count("Show Rewarded"), 1);
    EXPECT_EQ(ads_.OnRewardAdCompleted.size(), 1u);

    // An amount that is refused leaves the shop's listener in place, so the 5 that follows still
    // grants the skin.
    ads_.OnRewardAdCompleted.Invoke(3);
    EXPECT_FALSE(skins().HasSkin(Skins::BlackCharacter)) << "3 is no reward";
    ads_.OnRewardAdCompleted.Invoke(5);
    EXPECT_EQ(stale, 0);
    EXPECT_TRUE(skins().HasSkin(Skins::BlackCharacter));
    EXPECT_EQ(skins().GetCurrentSkin(), Skins::BlackCharacter);
    EXPECT_FALSE(shadow.buttonGet->activeSelf());
    EXPECT_EQ(gm().GetCurrentMoney(), 40);
    EXPECT_EQ(ShopEvents().back(), "Recieved_Skin_ByRewardAd BlackCharacter");
}

TEST_F(Shop, EveryOpeningIsReportedAndClosingClosesTheMessage) {
    gm().AddMoney(120);
    for (int i = 0; i < 2; ++i) {
        shop().ShowHide(true);
        Frames(1);
        EXPECT_TRUE(shop().IsShowen());
        EXPECT_EQ(shop().MoneybartextShop->ShownValue(), 120);
        // Opened by hand, with no failed purchase before it, to show that closing the shop closes
        // the message whatever opened it.
        shop().UINotEnoughMoneyMassage->ShowHide(true);
        shop().ShowHide(false);
        EXPECT_FALSE(MessageShown());
    }
    EXPECT_EQ(ShopEvents(), (std::vector<std::string>{"SkinShop_Opened", "SkinShop_Opened"}));
}

}  // namespace
}  // namespace knot::test
