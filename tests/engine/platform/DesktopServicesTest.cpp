/*
 * Exercises the simulated advert service through its events and its pictures, and the parsing of
 * the services settings file. The service moves forward in Tick, so the tests load an advert, run
 * frames with a tick after each, show it, and run on before looking at the outcome. One fixture
 * records events as lines of text in order; the other renders the screen and samples pixels. The
 * parser tests feed in JSON text and check both the values read and what the log contains.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiFixture.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "support/RenderFixture.h"

namespace knot {
namespace {

// What the simulated service told its listeners, in order.
struct Journal {
    std::vector<std::string> lines;
    // Writes each event of one format as text headed by the format's name. The listeners hold this
    // Journal by pointer, so it must stay at its address while the service can still call them;
    // the prefix is copied into each because it is local here.
    void Watch(AdMediationService& ads, AdFormat f) {
        const std::string p = std::string(ToString(f)) + " ";
        FullscreenAdEvents& ev = ads.events(f);
        ev.Loaded.AddListener([this, p] { lines.push_back(p + "loaded"); });
        ev.LoadFailed.AddListener(
            [this, p](AdErrorCode c) { lines.push_back(p + "load failed " + ToString(c)); });
        ev.DisplayFailed.AddListener(
            [this, p](AdErrorCode c) { lines.push_back(p + "display failed " + ToString(c)); });
        ev.Displayed.AddListener([this, p] { lines.push_back(p + "displayed"); });
        ev.Hidden.AddListener([this, p] { lines.push_back(p + "hidden"); });
        ev.Clicked.AddListener([this, p] { lines.push_back(p + "clicked"); });
        ev.RewardReceived.AddListener([this, p](AdReward r) {
            lines.push_back(p + "reward " + r.label + " " + std::to_string(r.amount));
        });
    }
};

// Fixture for the event tests. Each test makes its own service through Make, since their settings
// differ; until then ads is null and Run must not be called.
class SimulatedAdverts : public test::EngineTest {
  protected:
    // Fixes the two times that the tests' run lengths are built on, whatever the caller set: 0.5 s
    // to load and 2 s of countdown. Other settings pass through. The journal is attached before a
    // load can start, so it misses no event.
    SimulatedAds& Make(SimulatedAdSettings s) {
        s.loadSeconds = 0.5;
        s.countdownSeconds = 2;
        ads = std::make_unique<SimulatedAds>(s);
        journal.Watch(*ads, AdFormat::Interstitial);
        journal.Watch(*ads, AdFormat::Rewarded);
        return *ads;
    }
    // Frames of 0.1 s, each ticked as the desktop system does.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one: 0.3 s gives 3.5, cut to 3 frames.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            Frames(1, 0.1);
            ads->Tick();
        }
    }
    std::unique_ptr<SimulatedAds> ads;
    Journal journal;
};

using Lines = std::vector<std::string>;

TEST_F(SimulatedAdverts, ARewardedAdvertIsEarnedByItsCountdownAndClosesItselfHeadless) {
    SimulatedAdSettings s;
    s.rewardAmount = 7;
    auto& a = Make(s);
    a.Load(AdFormat::Rewarded, "");
    Run(0.3);
    EXPECT_FALSE(a.IsReady(AdFormat::Rewarded, ""));
    Run(0.4);
    ASSERT_TRUE(a.IsReady(AdFormat::Rewarded, ""));
    a.Show(AdFormat::Rewarded, "");
    EXPECT_FALSE(a.IsReady(AdFormat::Rewarded, "")) << "an advert is shown once";
    EXPECT_EQ(journal.lines, (Lines{"Rewarded loaded"})) << "nothing is reported inside the call";
    // Longer than the countdown of 2 s, and nobody presses close: the reward is reported first,
    // then the advert hides.
    Run(3);
    EXPECT_EQ(journal.lines,
              (Lines{"Rewarded loaded", "Rewarded displayed", "Rewarded reward coins 7", "Rewarded hidden"}));
    EXPECT_FALSE(a.fullscreenShowing());
}

TEST_F(SimulatedAdverts, FailuresFollowTheSettings) {
    SimulatedAdSettings s;
    s.interstitial.loadFailures = 2;
    s.rewarded.displayFails = true;
    auto& a = Make(s);
    for (int i = 0; i < 3; ++i) {
        a.Load(AdFormat::Interstitial, "");
        Run(0.6);
    }
    a.Load(AdFormat::Rewarded, "");
    Run(0.6);
    a.Show(AdFormat::Rewarded, "");
    Run(0.2);
    EXPECT_EQ(journal.lines,
              (Lines{"Interstitial load failed NoFill", "Interstitial load failed NoFill",
                     "Interstitial loaded", "Rewarded loaded", "Rewarded display failed DisplayFailed"}));

    journal.lines.clear();
    // With -1 the failures do not run out as they did with 2: three loads in a row fail. The
    // change is made on the live service and holds for the loads that follow.
    a.settings().rewarded.loadFailures = -1;
    for (int i = 0; i < 3; ++i) {
        a.Load(AdFormat::Rewarded, "");
        Run(0.6);
    }
    EXPECT_EQ(journal.lines, (Lines(3, "Rewarded load failed NoFill")));
}

TEST_F(SimulatedAdverts, WithAPlayerTheCloseButtonEndsTheAdvertAfterTheCountdown) {
    SimulatedAdSettings s;
    // Turns off the closing by itself that the rewarded test above relies on, so a press is
    // needed.
    s.closeAutomatically = 0;
    auto& a = Make(s);
    ScriptedInput input;
    Input::SetSource(&input);
    a.Load(AdFormat::Interstitial, "");
    Run(0.6);
    a.Show(AdFormat::Interstitial, "");
    Run(0.5);
    // Press and release go into successive frames, and the run of 0.2 s plays both.
    auto tap = [&](Vec2 p) {
        input.PointerDown(p);
        input.NextFrame();
        input.PointerUp(p);
        Run(0.2);
    };
    // Neither the direct call nor a tap on the button may close the advert yet: less than 1 s of
    // the 2 s has passed.
    a.PressClose();
    tap(AdOverlay::CloseButtonCenter());
    EXPECT_TRUE(a.fullscreenShowing()) << "no close before the countdown ends";
    input.PointerDown({100, 100});
    Run(0.1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "the game under the advert sees no press";
    input.PointerUp({100, 100});
    Run(3);
    EXPECT_TRUE(a.fullscreenShowing());
    tap(AdOverlay::CloseButtonCenter());
    EXPECT_FALSE(a.fullscreenShowing());
    EXPECT_EQ(journal.lines, (Lines{"Interstitial loaded", "Interstitial displayed", "Interstitial clicked",
                                    "Interstitial hidden"}));
    // The script is a local, so Input must let go of it before it is destroyed.
    Input::SetSource(nullptr);
}

// The game loads a fresh app-open advert after each one it shows: the record
// of those it let go must not pile up, and the one it holds must still be told
// when the service goes before it.
TEST_F(SimulatedAdverts, AppOpenAdvertsLetGoOfAreForgottenAndTheHeldOneOutlivesTheService) {
    auto& a = Make({});
    std::shared_ptr<AppOpenAd> held;
    for (int i = 0; i < 20; ++i) {
        // Each new advert replaces the last one in held, which drops the test's reference to the
        // old one.
        a.Load("", ScreenOrientation::Portrait,
               [&](std::shared_ptr<AppOpenAd> ad, const AdError*) { held = ad; });
        Run(0.6);
    }
    ASSERT_TRUE(held);
    EXPECT_LE(a.appOpenRecords(), 2u) << "the one held and the one before it, let go only after";
    ads.reset();
    held->Show();  // a service that is gone: nothing happens
}

TEST(ServicesSettingsFile, SecretsAreReadAndNeverLogged) {
    LogCapture log;
    // Two members have the wrong type, a number for an identifier and a word for an amount; the
    // members around them must still be read.
    ServicesSettings s = ServicesSettings::Parse(R"({
        "deployment": {"sdkKey": "KEY-SECRET-0123456789", "interstitialUnitId": "a148faa8d76b100a",
                       "rewardedUnitId": 42, "bannerUnitId": "ffff0000ffff0000"},
        "ads": {"rewardAmount": "lots", "interstitial": {"loadFailures": -1}, "rewarded": {"displayFails": true},
                "countdownSeconds": 1.5}})",
                                                 "services.json");
    EXPECT_EQ(s.deployment.sdkKey.reveal(), "KEY-SECRET-0123456789");
    EXPECT_EQ(s.deployment.interstitialUnitId.reveal(), "a148faa8d76b100a");
    EXPECT_TRUE(s.deployment.rewardedUnitId.empty());
    EXPECT_EQ(s.ads.interstitial.loadFailures, -1);
    EXPECT_TRUE(s.ads.rewarded.displayFails);
    EXPECT_EQ(s.ads.rewardAmount, 5);
    EXPECT_EQ(s.ads.countdownSeconds, 1.5);
    EXPECT_EQ(log.errors(), 2);
    EXPECT_TRUE(log.Contains("\"rewardedUnitId\" has the wrong type"));
    EXPECT_TRUE(log.Contains("\"rewardAmount\" has the wrong type"));
    // The messages name the member but leave out its value, since a mistyped secret would
    // otherwise end up in the log.
    EXPECT_FALSE(log.Contains("42"));
    EXPECT_FALSE(log.Contains("lots"));
}

TEST(ServicesSettingsFile, LinksAreReadAndAWrongMemberOrSectionIsNamed) {
    // This one capture gathers the messages of all three parses, so each check below looks for a
    // member or section name of its own.
    LogCapture log;
    ServicesSettings s = ServicesSettings::Parse(
        R"({"links": {"storePage": "https://example.org/store", "privacyPolicy": 7}})", "services.json");
    EXPECT_EQ(s.links.storePage, "https://example.org/store");
    EXPECT_TRUE(s.links.privacyPolicy.empty());
    EXPECT_TRUE(log.Contains("services.json: \"privacyPolicy\" has the wrong type"));

    s = ServicesSettings::Parse(R"({"links": "https://example.org"})", "services.json");
    EXPECT_TRUE(log.Contains("services.json: \"links\" should be an object"));
    EXPECT_TRUE(s.links.storePage.empty());

    // The other sections are named the same way, without their contents.
    s = ServicesSettings::Parse(R"({"deployment": "KEY-SECRET-0123456789", "ads": [1]})", "services.json");
    EXPECT_TRUE(log.Contains("services.json: \"deployment\" should be an object"));
    EXPECT_TRUE(log.Contains("services.json: \"ads\" should be an object"));
    EXPECT_FALSE(log.Contains("KEY-SECRET"));
    EXPECT_TRUE(s.deployment.sdkKey.empty());
}

class AdvertLooks : public test::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        SimulatedAdSettings s;
        // With no loading time, one frame and one tick are enough before Show. A countdown of 4 s
        // is long enough for a picture taken after one second to fall inside it.
        s.loadSeconds = 0;
        s.countdownSeconds = 4;
        ads = std::make_unique<SimulatedAds>(s);
    }
    // One second of frames, ticked as the desktop system does, then a picture.
    Bitmap ShotAfterASecond(const char* name) {
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            ads->Tick();
        }
        Bitmap shot = Shot();
        // The file is there to be looked at; the tests read the returned bitmap.
        shot.WritePng(std::filesystem::temp_directory_path() / (std::string("knot-today-") + name + ".png"));
        return shot;
    }
    // Samples to the right of the centre at 0.7 of the radius, still on the button but off its
    // middle.
    Color32 CloseButton(const Bitmap& shot) const {
        return shot.AtScreen(AdOverlay::CloseButtonCenter() + Vec2{AdOverlay::CloseButtonRadius() * 0.7f, 0});
    }
    Color32 Panel(const Bitmap& shot) const {
        return shot.AtScreen({Screen::width * 0.15f, Screen::height * 0.5f});
    }
    std::unique_ptr<SimulatedAds> ads;
};

TEST_F(AdvertLooks, TheRewardedAdvertCoversTheScreenWithACountdownAndACloseButton) {
    // A page of the interface fills the screen, as the win screen does when its reward button is pressed.
    auto* page = GameObject::Create("Page");
    page->AddComponent<CanvasScaler>();
    // A high sorting order under a white fill: if the advert were drawn below the page, the corner
    // pixel checked later would be white.
    page->AddComponent<Canvas>()->sortingOrder = 30000;
    test::Fill(test::Box(page->transform(), "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0}), Color::White());
    ads->Load(AdFormat::Rewarded, "");
    Frames(1);
    ads->Tick();
    ads->Show(AdFormat::Rewarded, "");
    Bitmap shot = ShotAfterASecond("simulated-rewarded-advert");
    EXPECT_GT(CloseButton(shot).r, 200);     // a rewarded advert may be left early
    EXPECT_LT(shot.AtScreen({5, 5}).r, 40);  // the dark backdrop over the interface's white
    EXPECT_GT(Panel(shot).g, 150);           // the green panel
    EXPECT_LT(Panel(shot).r, 100);
}

TEST_F(AdvertLooks, TheInterstitialHidesItsCloseButtonUntilTheCountdownEnds) {
    ads->Load(AdFormat::Interstitial, "");
    Frames(1);
    ads->Tick();
    ads->Show(AdFormat::Interstitial, "");
    ads->settings().closeAutomatically = 0;
    Bitmap shot = ShotAfterASecond("simulated-interstitial");
    EXPECT_LT(CloseButton(shot).r, 40);
    EXPECT_GT(Panel(shot).r, 200);  // the orange panel
    EXPECT_LT(Panel(shot).b, 80);

    // On a wide screen the title stays clear of the top edge.
    Screen::Set(1280, 720);
    Bitmap wide = Shot();
    Screen::Reset();
    int lit = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < wide.width(); ++x)
            if (wide.At(x, y).r > 60) ++lit;
    // Not one pixel in rows 0 to 2 may have red above 60, as bright lettering touching the edge
    // would.
    EXPECT_EQ(lit, 0);
}

TEST_F(AdvertLooks, TheAppOpenAdvertAndTheBannerStrip) {
    std::shared_ptr<AppOpenAd> ad;
    ads->Load("", ScreenOrientation::Portrait, [&](std::shared_ptr<AppOpenAd> a, const AdError*) { ad = a; });
    Frames(1);
    ads->Tick();
    ASSERT_TRUE(ad);
    ad->Show();
    Bitmap open = ShotAfterASecond("simulated-app-open-advert");
    EXPECT_GT(Panel(open).b, 200);  // the blue panel

    // With the 60 frames already run this allows 300, or 5 s, against a countdown of 4 s; the
    // limit keeps an advert that fails to close from hanging the test.
    for (int i = 0; i < 4 * 60 && ads->fullscreenShowing(); ++i) {
        Frames(1);
        ads->Tick();  // headless, it closes itself when the countdown ends
    }
    ads->CreateBanner("", BannerPosition::BottomCenter);
    ads->ShowBanner("");
    Bitmap banner = ShotAfterASecond("simulated-banner");
    EXPECT_EQ(Panel(banner), test::kWhite32) << "the game shows above the strip";
    // A red between 200 and 250 tells the strip both from a dark backdrop and from the pure white
    // of the game.
    EXPECT_GT(banner.AtScreen({Screen::width * 0.9f, 10}).r, 200);
    EXPECT_LT(banner.AtScreen({Screen::width * 0.9f, 10}).r, 250);  // the strip's light grey
    ads->HideBanner("");
    EXPECT_EQ(Shot().AtScreen({Screen::width * 0.9f, 10}), test::kWhite32);
}

}  // namespace
}  // namespace knot
