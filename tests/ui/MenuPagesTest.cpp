/*
 * Checks the menu's pages other than the level lists: backdrop, coin bar, settings, privacy link,
 * update offer and advert message, and then the splash scene on its own. The menu tests boot
 * through MenuTest and call the page handlers directly. Settings go from slider to stored
 * preference to the engine's quality and light, and a second boot shows that they come back.
 * Preferences, service links and render settings are global, so a test that changes them may
 * affect later boots.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/SplashScene.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Button.h"
#include "engine/gui/Slider.h"
#include "engine/gui/Text.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "ui/MenuFixture.h"
#include "ui/SplashScreen.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/UIGameUpdate.h"
#include "ui/UIGlobal.h"
#include "ui/UISettings.h"

namespace knot {
namespace {

class MenuPages : public test::MenuTest {
  protected:
    UISettings& settings() { return *FindObjectsOfType<UISettings>(true).front(); }
    UIGameUpdate& update() { return *UIGameUpdate::Instance; }
    // Counts the direct children by name and leaves out those already marked for destruction. Such
    // an object can still hang in the hierarchy until it is removed, and would make a replaced
    // backdrop count twice.
    int Backdrops() {
        int n = 0;
        for (Transform* t : menu().transform().children())
            n += t->gameObject().name == "MenuBackdrop" && !t->gameObject().pendingDestroy();
        return n;
    }
};

TEST_F(MenuPages, TheMenuOpensWithItsBackdropAndALevelStartClosesIt) {
    BootToMenu();
    ASSERT_TRUE(menu().backgroundstuff);
    EXPECT_TRUE(menu().uiGlobal->IsShowen());
    EXPECT_FALSE(menu().uiGameupdate->IsShowen()) << "the menu withdraws the update offer";
    EXPECT_EQ(UIGlobal::Instance->versiontext->text, "ver   " + Application::version());

    menu().ShowMainMenu();
    EXPECT_EQ(Backdrops(), 1) << "one backdrop however often the menu opens";

    // The Ref tests false once its object is destroyed, so it has to be taken while the backdrop
    // still exists.
    Ref<GameObject> backdrop = menu().backgroundstuff;
    menu().StartLevel();
    EXPECT_FALSE(backdrop);
    EXPECT_FALSE(menu().uiLevels->IsShowen());
    EXPECT_FALSE(menu().uiGlobal->IsShowen());
    EXPECT_TRUE(menu().uiLoading->IsShowen());
    menu().ShowLoading(false);
    EXPECT_FALSE(menu().uiLoading->IsShowen());
}

TEST_F(MenuPages, TheCoinBarCountsAfterAPurchaseAndJumpsOtherwise) {
    BootToMenu();
    TextBoxLerpValue& coins = *UIGlobal::Instance->moneyTopBarText;
    UIGlobal::Instance->SetMoneyBar(250, false);
    EXPECT_EQ(coins.textbox->text, "250");
    // The second argument chooses between counting and jumping: with false above the text was 250
    // at once, with true it passes through values between 250 and 50.
    UIGlobal::Instance->SetMoneyBar(50, true);
    Frames(30);
    const int midway = std::stoi(coins.textbox->text);
    EXPECT_LT(midway, 250);
    EXPECT_GT(midway, 50);
    // Two seconds of game time, in the menu's slow time.
    EXPECT_LT(FramesUntil([&] { return coins.textbox->text == "50"; }, 800), 800);
}

TEST(Settings, VolumeInDecibelsAndQualityIndex) {
    // From 0.14 up the result is 20 times the natural logarithm: 0.5 gives 20 * -0.693 = -13.86,
    // and 1 gives 0. At 0.13 and below it is fixed at -80, so the volume drops in one step from
    // about -39 to silence, and zero never reaches the logarithm.
    const std::pair<float, float> volumes[] = {{0, -80},        {0.1f, -80},     {0.13f, -80},
                                               {0.14f, -39.3f}, {0.5f, -13.86f}, {1, 0}};
    for (auto [v, db] : volumes)
        EXPECT_NEAR(UISettings::VolumeToDecibels(v), db, 0.05f) << v;
    // The slider value is cut, not rounded: 2.9 stays at 2 and 0.99 at 0.
    const std::pair<float, int> qualities[] = {{2.9f, 2}, {2.0f, 2}, {0.99f, 0}, {1.5f, 1}};
    for (auto [v, i] : qualities)
        EXPECT_EQ(UISettings::QualityIndex(v), i) << v;
    EXPECT_EQ(UISettings::QualityName(2), QualitySettings::names()[2]);
    // An index outside the list gives an empty name at either end instead of reading past it.
    EXPECT_EQ(UISettings::QualityName(-1), "");
    EXPECT_EQ(UISettings::QualityName(99), "");
}

TEST_F(MenuPages, SettingsAreStoredAppliedAndRestored) {
    BootToMenu();
    // Belongs to this boot; after the next one the test asks settings() again for the new page.
    UISettings& s = settings();
    // First launch: the layout's values become the stored ones.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVolume"), s.sfxSlider->value());
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume"), s.musicSlider->value());
    EXPECT_EQ(Prefs::GetInt("QualityLevel"), static_cast<int>(s.qualitySlider->value()));
    EXPECT_FLOAT_EQ(Prefs::GetFloat("BrightnessCoe"), s.brightnessslider->value());
    // Kept for the end of the test, where a launch without stored values has to show the layout's
    // volume again.
    const float layoutMusic = s.musicSlider->value();

    // Setting a slider runs its change handler, which stores the value and applies it at once,
    // with no confirm step.
    s.musicSlider->SetValue(0.5f);
    s.qualitySlider->SetValue(1);
    s.brightnessslider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume"), 0.5f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(s.qualityNameText->text, QualitySettings::names()[1]);
    EXPECT_EQ(RenderSettings::ambientLight, (Color{0.6f, 0.6f, 0.6f, 1}));
    // Called directly with a fraction to show that the stored level is the cut index, 2. The next
    // call returns it to 1, the value expected after the reboot.
    s.QualitySliderValueChange(2.9f);
    EXPECT_EQ(Prefs::GetInt("QualityLevel"), 2);
    s.QualitySliderValueChange(1);
    ASSERT_TRUE(Prefs::Save());

    BootToMenu();
    EXPECT_FLOAT_EQ(settings().musicSlider->value(), 0.5f);
    EXPECT_EQ(settings().qualitySlider->value(), 1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(RenderSettings::ambientLight, (Color{0.6f, 0.6f, 0.6f, 1}));

    // Without the four keys the next boot counts as a first launch again. This also keeps the
    // changed settings from reaching later tests.
    for (const char* key : {"SFXVolume", "MusicVolume", "QualityLevel", "BrightnessCoe"})
        Prefs::DeleteKey(key);
    ASSERT_TRUE(Prefs::Save());
    BootToMenu();
    EXPECT_FLOAT_EQ(settings().musicSlider->value(), layoutMusic);
}

TEST_F(MenuPages, ThePrivacyLinkOpensTheSetAddressOrSaysWhatIsMissing) {
    BootToMenu();
    {
        LogCapture log;
        // With no address set, the handler logs the name of the missing setting.
        Services::links.privacyPolicy.clear();
        settings().OpenPrivacyPolicy();
        EXPECT_TRUE(log.Contains("privacyPolicy"));
    }
    Services::links.privacyPolicy = "https://example.org/privacy";
    settings().OpenPrivacyPolicy();
    EXPECT_EQ(Application::lastOpenedURL(), "https://example.org/privacy");
    // The links are global, so they are emptied again for the tests that follow.
    Services::links = {};
}

TEST_F(MenuPages, TheUpdateOfferShowsTheRemoteTextAndRecoversFromAFailure) {
    BootToMenu();
    UIGameUpdate& u = update();
    // The menu has withdrawn the offer during boot, so the test has to show it by hand.
    u.ShowHide(true);
    EXPECT_EQ(u.updatetextinfo->text, "New levels available.");
    EXPECT_FALSE(u.loading->activeSelf());
    u.UpdateGameButton();
    EXPECT_TRUE(u.loading->activeSelf());
    EXPECT_FALSE(u.updateButton->interactable) << "one update at a time";
    u.ShowUpdateFailedMassage();
    EXPECT_TRUE(u.uigameupdateMassage->IsShowen());
    EXPECT_TRUE(u.updateButton->interactable);
    EXPECT_FALSE(u.loading->activeSelf());
    u.ShowHide(false);
    EXPECT_FALSE(u.uigameupdateMassage->IsShowen()) << "closing the offer closes its failure message";
}

TEST_F(MenuPages, NoRewardedAdvertPageOpensAndTheMenuClosesIt) {
    BootToMenu();
    menu().ShowUINoRewardAdMassage();
    EXPECT_TRUE(menu().uiNoRewardAdMassage->IsShowen());
    menu().ShowMainMenu();
    EXPECT_FALSE(menu().uiNoRewardAdMassage->IsShowen());
}

class Splash : public test::EngineTest {};

TEST_F(Splash, ShowsTheLoadingMarkAfterTwoAndAHalfSecondsAndHandsOverAtSix) {
    // The second scene is empty, because only its name is checked after the hand-over.
    engine->sceneManager().SetBuildList(
        {{"content/scenes/Splash.json", BuildSplashScene}, {"content/scenes/MainScene.json", [](Scene&) {}}});
    engine->sceneManager().LoadScene("Splash");
    Frames(1);
    SplashScreen* splash = FindObjectsOfType<SplashScreen>(true).front();
    ASSERT_TRUE(splash->loading);
    Ref<GameObject> loading = splash->loading;
    auto active = [&] { return engine->sceneManager().GetActiveScene()->name(); };
    // Sixty frames make a second, so 144 frames are 2.4 s, just before the mark is due at 2.5 s.
    // The later steps add 12, 192 and 20 frames and check again on both sides of the six-second
    // limit.
    Frames(60 * 2 + 24);  // 2.4 s
    EXPECT_FALSE(loading->activeSelf());
    Frames(12);  // 2.6 s
    EXPECT_TRUE(loading->activeSelf());
    Frames(60 * 3 + 12);  // 5.8 s
    EXPECT_EQ(active(), "Splash");
    Frames(20);  // 6.1 s
    EXPECT_EQ(active(), "MainScene");
}

}  // namespace
}  // namespace knot
