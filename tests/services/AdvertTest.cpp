/*
 * Checks when the game shows interstitial, rewarded, app-open and banner adverts, and what happens
 * to sound, time scale, events and reloading around them. The fake service only records calls, so
 * an advert counts as on screen from its Show until the test raises Hidden, DisplayFailed or
 * Dismissed. Interstitial gaps are measured in unscaled time, which grows as frames run, while the
 * gap between app-open offers is measured in real time, which a test can push forward by itself.
 * The managers are singletons and the remote switches are static, so tests set the fields they
 * depend on before acting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "services/AppOpenAdManager.h"
#include "services/AppOpenUse.h"
#include "services/FakeServices.h"
#include "services/MaxMeditation.h"
#include "services/MyFireBaseRemoteStuff.h"
#include "ui/UIMainMenuManager.h"

namespace knot {
namespace {

using Names = std::vector<std::string>;

class Adverts : public test::ServicesTest {
  protected:
    // Looks the instance up on each call, so no reference is kept across a Boot. The main scene
    // must have woken before it is used.
    MaxMeditation& mm() { return *MaxMeditation::Instance; }
    // A level identity and game state as the flow leaves them, with no level scene needed.
    void Situation(const std::string& scene, GameStates state) {
        GameManager::currentLevelSceneName = scene;
        gm().gameState = state;
    }
};

TEST_F(Adverts, StartsTheServiceAndLoadsEachFormatInOrder) {
    Names setup;
    // The fixture has already started the main scene, so the calls recorded so far are the whole
    // start-up. Comparing the full list also fixes the order: the key is set before Initialize,
    // and loading follows it.
    for (auto& c : ads.calls)
        setup.push_back(c.what);
    EXPECT_EQ(setup, (Names{"SetSdkKey", "Initialize", "Load Interstitial", "Load Rewarded", "CreateBanner",
                            "BannerColor clear"}));
    // The services start before the first level loads, so its start event is sent.
    EXPECT_EQ(recorded.Names(), (Names{"attribution:af_inters_ad_eligible",
                                       "attribution:af_rewarded_api_called", "analytics:Lv_1_s"}));
    // Drops the start-up events so that only those caused by the two Loaded notifications are
    // compared. The rewarded one adds nothing here, as its api_called event was already sent
    // during start-up.
    recorded.Clear();
    ads.events(AdFormat::Interstitial).Loaded.Invoke();
    ads.events(AdFormat::Rewarded).Loaded.Invoke();
    EXPECT_EQ(recorded.Names(), (Names{"attribution:af_inters_api_called"}));
}

// One row of the pacing table: the situation and counters before the request, and whether it
// should put an advert on screen.
struct PacingCase {
    const char* scene;
    GameStates state;
    int wins;
    int loads;
    float secondsSinceLast;
    bool ready;
    bool shown;
};

TEST_F(Adverts, InterstitialPacing) {
    // Rows sit on both sides of each limit. After one win, level 5 is refused at 30 s and served
    // at 36 s, while level 12 is refused at 24 s and served at 26 s. M3 is served at 26 s like the
    // later levels, so its 3 does not count as an early level. The last row meets the load and
    // time conditions and fails only because no advert is ready.
    const PacingCase cases[] = {
        // The first three main-series levels and the menus never show one.
        {"1-First", GameStates::Win, 5, 5, 1000, true, false},
        {"3-Third", GameStates::Lose, 5, 5, 1000, true, false},
        {"", GameStates::Playing, 5, 5, 1000, true, false},
        // Levels 4 to 9 need 10 s more after a win.
        {"5-Five", GameStates::Win, 1, 0, 30, true, false},
        {"5-Five", GameStates::Win, 1, 0, 36, true, true},
        {"12-Twelve", GameStates::Win, 1, 0, 24, true, false},
        {"12-Twelve", GameStates::Win, 1, 0, 26, true, true},
        {"M3-Gap", GameStates::Win, 1, 0, 26, true, true},
        // Two wins without one: at once.
        {"5-Five", GameStates::Win, 2, 0, 1, true, true},
        {"5-Five", GameStates::Win, 0, 0, 1000, true, false},
        // Not winning: the third load of a level, 34 s after the last one.
        {"37-Deep", GameStates::Playing, 0, 3, 34, true, true},
        {"37-Deep", GameStates::Lose, 0, 2, 1000, true, false},
        {"37-Deep", GameStates::Playing, 0, 3, 33, true, false},
        {"37-Deep", GameStates::Playing, 9, 3, 1000, false, false},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " wins " << c.wins << " loads " << c.loads << " after "
                                        << c.secondsSinceLast << "s ready " << c.ready);
        Situation(c.scene, c.state);
        // ShowInterstitial changes this flag and both counters when it shows one, so each row sets
        // them afresh and does not depend on the row before.
        mm().IsShowingInterstitialAd = false;
        mm().WonLevelsWithoutShowingInterAd = c.wins;
        mm().LoadLevelsWithoutShowingInterAd = c.loads;
        // Backdates the last advert instead of running frames. With 4 s on the clock and a row of
        // 1000 this stores -996, which still gives the wanted distance.
        mm().LastInterAdShowenTime = static_cast<float>(Time::unscaledTime) - c.secondsSinceLast;
        ads.interstitialReady = c.ready;
        // The call list grows over all rows, so only the difference made by this request is
        // checked.
        const int before = ads.Count("Show Interstitial");
        recorded.Clear();

        mm().ShowInterstitial();

        EXPECT_EQ(ads.Count("Show Interstitial") - before, c.shown ? 1 : 0);
        EXPECT_EQ(mm().IsShowingInterstitialAd, c.shown);
        EXPECT_EQ(mm().IsGameMuted(), c.shown);
        if (c.shown) {
            EXPECT_EQ(mm().WonLevelsWithoutShowingInterAd, 0);
            EXPECT_EQ(mm().LoadLevelsWithoutShowingInterAd, 0);
            Names expected{"attribution:af_inters_displayed", "analytics:Ads_Interstitial_Displayed"};
            // Outside a win, an advert can only have come from the load counter, and that path
            // reports one more event.
            if (c.state != GameStates::Win) expected.push_back("analytics:ads_Inter_dis_WhenLosingTooMuch");
            EXPECT_EQ(recorded.Names(), expected);
            // Closes the advert, which lifts the mute; a refused row that follows expects the game
            // not to be muted.
            ads.events(AdFormat::Interstitial).Hidden.Invoke();
        } else {
            EXPECT_TRUE(recorded.events.empty());
        }
    }
}

TEST_F(Adverts, AClosedInterstitialOpensAGapAndAFailedOneDoesNot) {
    Situation("37-Deep", GameStates::Playing);
    // Showing an advert sets the load counter back to 0, so each request first restores it to 3.
    // That leaves the time gap as the only thing that can refuse it. Returns whether this call
    // reached the service.
    auto request = [&] {
        mm().LoadLevelsWithoutShowingInterAd = 3;
        const int before = ads.Count("Show Interstitial");
        mm().ShowInterstitial();
        return ads.Count("Show Interstitial") - before == 1;
    };
    // At 60 frames a second this is 35 s, just past the 34 s that the load rule asks for.
    Frames(60 * 35);
    ASSERT_TRUE(request());
    const float previous = mm().LastInterAdShowenTime;
    const int loads = ads.Count("Load Interstitial");
    // Show was called but the advert never appeared. The failure must lift the mute and order a
    // new load, yet leave the last-shown time alone, so the next request still measures from the
    // old time and passes at once.
    ads.events(AdFormat::Interstitial).DisplayFailed.Invoke(AdErrorCode::DisplayFailed);
    EXPECT_FALSE(mm().IsShowingInterstitialAd);
    EXPECT_FALSE(mm().IsGameMuted());
    EXPECT_EQ(mm().LastInterAdShowenTime, previous);
    EXPECT_EQ(ads.Count("Load Interstitial"), loads + 1);
    EXPECT_TRUE(request()) << "a display failure must not delay the next one";

    ads.events(AdFormat::Interstitial).Hidden.Invoke();
    EXPECT_FLOAT_EQ(mm().LastInterAdShowenTime, static_cast<float>(Time::unscaledTime));
    EXPECT_FALSE(mm().IsGameMuted());
    // One load was ordered by the failure and one by the close, hence two more than at the start.
    EXPECT_EQ(ads.Count("Load Interstitial"), loads + 2);
    EXPECT_FALSE(request()) << "34 s must pass after a closed one";
}

TEST_F(Adverts, ResettingALevelShowsOneOnItsThirdLoad) {
    // Level 37 lies beyond the early levels that refuse adverts, so only the load count and the
    // gap decide.
    Boot(Unlocked(37));
    // Untapped, the first level waits with time frozen while real time runs on.
    ASSERT_LT(FramesUntil([&] { return level() && level()->waitingForTap; }), 100);
    Frames(60 * 35);
    EXPECT_EQ(mm().LoadLevelsWithoutShowingInterAd, 1);
    // Waits until the new level exists, the old one has finished unloading and no advert is up,
    // since a reset during the change would not count as a separate load.
    auto resetAndReload = [&] {
        gm().ResetLevel();
        FramesUntil([&] { return level() && !gm().unloading && !mm().IsShowingInterstitialAd; }, 200);
        Frames(2);
    };
    // The count is checked at the reset, before the reload adds to it: the first reset sees 1, the
    // second sees 2, and both pass without an advert. The reloads bring it to 3, so the third
    // reset shows one.
    resetAndReload();
    resetAndReload();
    EXPECT_EQ(ads.Count("Show Interstitial"), 0);
    EXPECT_EQ(mm().LoadLevelsWithoutShowingInterAd, 3);

    gm().ResetLevel();
    EXPECT_EQ(ads.Count("Show Interstitial"), 1);
    EXPECT_TRUE(mm().IsShowingInterstitialAd);
    Frames(30);
    EXPECT_EQ(level(), nullptr) << "the reload waits for the advert";
    ads.events(AdFormat::Interstitial).Hidden.Invoke();
    ASSERT_LT(FramesUntil([&] { return level() != nullptr; }), 200);
    // Showing the advert set the counter to 0, and the reload that followed it counts as the first
    // load.
    EXPECT_EQ(mm().LoadLevelsWithoutShowingInterAd, 1);
}

TEST_F(Adverts, FailedLoadsRetryAfterDoublingDelaysCappedAt64Seconds) {
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        SCOPED_TRACE(ToString(format));
        // Cleared before Boot, so that the load ordered at start-up is the first entry in the
        // measured times.
        ads.calls.clear();
        Boot();
        const std::string load = std::string("Load ") + ToString(format);
        std::size_t answered = 0;
        // At 0.05 s a frame this allows 200 s; the seven delays add up to 2+4+8+16+32+64+64 = 190
        // s. Eight loads have to be answered to get seven gaps between them.
        for (int frame = 0; frame < 20 * 200 && answered < 8; ++frame) {
            // More loads recorded than answered means a new one is waiting. Failing it in the same
            // pass makes the distance between two loads equal to the retry delay.
            if (static_cast<std::size_t>(ads.Count(load)) > answered) {
                ++answered;
                ads.events(format).LoadFailed.Invoke(AdErrorCode::NoFill);
            }
            engine->RunFrame(0.05);
        }
        std::vector<double> t = ads.Times(load);
        ASSERT_EQ(t.size(), 8u);
        const double expected[] = {2, 4, 8, 16, 32, 64, 64};
        // A retry can start only on a frame, so the measured gap may be off by one 0.05 s step;
        // the tolerance of 0.06 is just above that.
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(t[i + 1] - t[i], expected[i], 0.06) << "retry " << i + 1;

        // A success starts the doubling again.
        ads.events(format).Loaded.Invoke();
        // After the success the next failure must wait 2 s again, not the 64 s reached before.
        ads.events(format).LoadFailed.Invoke(AdErrorCode::NoFill);
        const double failedAt = Time::realtimeSinceStartup;
        const int before = ads.Count(load);
        FramesUntil([&] { return ads.Count(load) > before; }, 1000);
        EXPECT_NEAR(Time::realtimeSinceStartup - failedAt, 2, 0.05);
        ads.calls.clear();
    }
}

TEST_F(Adverts, RewardedFlowFreezesMutesAndRestoresWhateverTheAmount) {
    // 5 and 0 are amounts the listener accepts, 7 is one it ignores. Unfreezing, unmuting and
    // reloading must be the same for all three.
    for (int amount : {5, 0, 7}) {
        SCOPED_TRACE(amount);
        tm().SetBaseTime(TimeTypes::Normal, -1, true);
        std::vector<int> granted;
        // Removes the listener of the previous pass, which refers to that pass's own granted list
        // and must not be called once the list is gone.
        mm().OnRewardAdCompleted.RemoveAllListeners();
        mm().OnRewardAdCompleted.AddListener([&](int v) {
            if (v == 5 || v == 0) granted.push_back(v);
        });
        recorded.Clear();
        const int loads = ads.Count("Load Rewarded");

        mm().ShowRewardedAd();
        EXPECT_EQ(recorded.Names(),
                  (Names{"attribution:af_rewarded_ad_eligible", "attribution:af_rewarded_ad_displayed",
                         "analytics:Ads_RewardAd_Displayed"}));
        EXPECT_TRUE(mm().IsShowingRewardAd);
        EXPECT_TRUE(mm().IsGameMuted());
        EXPECT_EQ(Time::timeScale, 0);
        Frames(10);
        EXPECT_EQ(Time::timeScale, 0) << "frozen while the advert is on screen";

        LogCapture log;
        // The reward and the close are separate notifications, with the reward first. The listener
        // has its amount only after both have been raised, which is when the result is checked.
        ads.events(AdFormat::Rewarded).RewardReceived.Invoke({"coins", amount});
        ads.events(AdFormat::Rewarded).Hidden.Invoke();
        EXPECT_TRUE(log.Contains("Rewarded ad watched complete and give reward to player: " +
                                 std::to_string(amount)));
        // The listener drops 7, so nothing is granted, although the log line above still reports
        // that amount.
        EXPECT_EQ(granted.size(), amount == 7 ? 0u : 1u);
        EXPECT_FALSE(mm().IsShowingRewardAd);
        EXPECT_FALSE(mm().IsGameMuted());
        EXPECT_EQ(tm().GetBaseTimeScaleType(), TimeTypes::Normal);
        EXPECT_EQ(Time::timeScale, 1);
        EXPECT_FLOAT_EQ(mm().LastRewardedAdShowenTime, static_cast<float>(Time::unscaledTime));
        EXPECT_EQ(ads.Count("Load Rewarded"), loads + 1);
    }
}

TEST_F(Adverts, ARewardedDisplayFailureRestoresAsAClose) {
    // A base other than Normal shows that the earlier type is put back; a plain return to scale 1
    // would pass unnoticed with Normal.
    tm().SetBaseTime(TimeTypes::SlowA, -1, true);
    mm().ShowRewardedAd();
    ASSERT_EQ(Time::timeScale, 0);
    const float lastShown = mm().LastRewardedAdShowenTime;
    LogCapture log;
    ads.events(AdFormat::Rewarded).DisplayFailed.Invoke(AdErrorCode::InternalError);
    EXPECT_TRUE(log.Contains("Rewarded ad failed to display with error code: InternalError"));
    EXPECT_EQ(tm().GetBaseTimeScaleType(), TimeTypes::SlowA);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), TimeManager::slowATimeScale);
    EXPECT_FALSE(mm().IsGameMuted());
    EXPECT_FALSE(mm().IsShowingRewardAd);
    // Nothing was seen, so unlike a close the failure does not move the time from which later gaps
    // are measured.
    EXPECT_EQ(mm().LastRewardedAdShowenTime, lastShown);
}

// Counts requests for the no-advert page instead of opening it, so the test needs none of the
// menu's widgets.
struct CountingMenu : UIMainMenuManager {
    int noAdvertPages = 0;
    void ShowUINoRewardAdMassage() override { ++noAdvertPages; }
};

TEST_F(Adverts, NoRewardedAdvertReadyShowsTheNoAdvertPageAndFreezesNothing) {
    auto* menu = GameObject::Create("Menu")->AddComponent<CountingMenu>();
    tm().SetBaseTime(TimeTypes::Normal, -1, true);
    ads.rewardedReady = false;
    bool raised = false;
    mm().OnRewardAdCompleted.RemoveAllListeners();
    mm().OnRewardAdCompleted.AddListener([&](int) { raised = true; });
    recorded.Clear();
    LogCapture log;

    mm().ShowRewardedAd();

    EXPECT_EQ(menu->noAdvertPages, 1);
    EXPECT_TRUE(log.Contains("Reward Ad not ready..."));
    // The eligible event is sent before readiness is checked, so it appears even though nothing
    // can be shown.
    EXPECT_EQ(recorded.Names(),
              (Names{"attribution:af_rewarded_ad_eligible", "analytics:Ads_RewardAd_FailedToshow"}));
    EXPECT_EQ(ads.Count("Show Rewarded"), 0);
    EXPECT_FALSE(mm().IsShowingRewardAd);
    EXPECT_FALSE(mm().IsGameMuted());
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_EQ(mm().OnRewardAdCompleted.size(), 1u) << "the caller's listener stays";
    EXPECT_FALSE(raised);
}

TEST_F(Adverts, BannerRequestsReachTheServiceOnlyOnAChange) {
    // Brings the banner to hidden whatever it was before, so the next request to hide is known to
    // be no change.
    mm().ShowHideBanner(false);
    ads.calls.clear();
    mm().ShowHideBanner(false);
    EXPECT_EQ(ads.Count("HideBanner"), 0);
    mm().ShowHideBanner(true);
    mm().ShowHideBanner(true);
    EXPECT_EQ(ads.Count("ShowBanner"), 1);
    mm().ShowHideBanner(false);
    mm().ShowHideBanner(false);
    EXPECT_EQ(ads.Count("HideBanner"), 1);
    EXPECT_FALSE(mm().IsBannerShowing);
}

// Starts every test with a loaded app-open advert and with the start-up waiting times already
// over, so that a refused offer is due to what the test itself arranges.
class AppOpen : public test::ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Past the first level's start (which would take an advert that had
        // arrived), the first 25 s of real time and 3 s of unscaled time.
        Frames(240);
        engine->AdvanceRealtime(30);
        // Answers the load that the main scene asked for. If none is pending this gives null, and
        // the failed assertion in SetUp keeps the test body from running.
        ad = ads.FinishAppOpenLoad(true);
        ASSERT_TRUE(ad);
    }
    void ReturnToGame() { ads.AppStateChanged.Invoke(AppState::Foreground); }
    AppOpenAdManager& manager() { return AppOpenAdManager::Instance(); }
    // Shared with the manager, so the count of shows can still be read after the manager has let
    // go of the advert.
    std::shared_ptr<test::FakeAppOpenAd> ad;
};

TEST_F(AppOpen, OfferedOnReturnOutsideTheGaps) {
    LogCapture log;
    ads.AppStateChanged.Invoke(AppState::Background);
    EXPECT_TRUE(log.Contains("App State is Background"));
    EXPECT_EQ(ad->shows, 0);
    ReturnToGame();
    EXPECT_TRUE(log.Contains("App State is Foreground"));
    ASSERT_EQ(ad->shows, 1);
    // The fake's Show only counts, so the test reports the advert as on screen itself; isShowingAd
    // follows this notification.
    ad->Presented.Invoke();
    EXPECT_TRUE(manager().isShowingAd);
    ad->Dismissed.Invoke();
    EXPECT_FALSE(manager().isShowingAd);
    EXPECT_EQ(manager().ad, nullptr);
    EXPECT_EQ(ads.appOpenLoads.size(), 1u) << "a new one is loaded at once";
    auto next = ads.FinishAppOpenLoad(true);

    // 25 s of real time between offers.
    engine->AdvanceRealtime(20);
    ReturnToGame();
    EXPECT_EQ(next->shows, 0);
    engine->AdvanceRealtime(6);
    ReturnToGame();
    EXPECT_EQ(next->shows, 1);
}

TEST_F(AppOpen, NotOfferedNearAFullScreenAdvertNorWhenSwitchedOff) {
    MaxMeditation& mm = *MaxMeditation::Instance;
    // No frames run in this test, so one reading of the clock serves every row.
    const float t = static_cast<float>(Time::unscaledTime);
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"interstitial closed 2 s ago", [&] { mm.LastInterAdShowenTime = t - 2; }},
        {"rewarded closed 2 s ago", [&] { mm.LastRewardedAdShowenTime = t - 2; }},
        {"interstitial on screen", [&] { mm.IsShowingInterstitialAd = true; }},
        {"rewarded on screen", [&] { mm.IsShowingRewardAd = true; }},
        {"switched off remotely", [&] { MyFireBaseRemoteStuff::ShowAOAAfterPause = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A last advert at time 0 is outside the 3 s gap because SetUp has run 240 frames, about 4
        // s. With everything reset, the one thing that a row arranges is what has to stop the
        // offer.
        mm.LastInterAdShowenTime = mm.LastRewardedAdShowenTime = 0;
        mm.IsShowingInterstitialAd = mm.IsShowingRewardAd = false;
        MyFireBaseRemoteStuff::ShowAOAAfterPause = true;
        c.arrange();
        ReturnToGame();
        EXPECT_EQ(ad->shows, 0);
    }
}

TEST_F(AppOpen, AnAdvertOlderThanFourHoursIsNeitherShownNorReplaced) {
    const auto loaded = manager().loadTime;
    // The manager takes the time from a function that can be replaced, so its age limit is tested
    // one second before and one second after four hours without waiting.
    manager().now = [loaded] { return loaded + std::chrono::hours(4) - std::chrono::seconds(1); };
    EXPECT_TRUE(manager().IsAdAvailable());
    manager().now = [loaded] { return loaded + std::chrono::hours(4) + std::chrono::seconds(1); };
    EXPECT_FALSE(manager().ShowAdIfAvailable());
    ReturnToGame();
    EXPECT_EQ(ad->shows, 0);
    // The expired advert stays where it is and no new load is asked for.
    EXPECT_TRUE(ads.appOpenLoads.empty());
}

TEST_F(AppOpen, ClosingRestoresTheTimeScaleAtTheEndOfTheFrame) {
    // With the pull towards the base scale switched off, only the advert's closing can change the
    // values set here.
    tm().autoLerpToBase = false;
    tm().setTimeScale(0);
    ASSERT_TRUE(manager().ShowAdIfAvailable());
    ad->Presented.Invoke();
    EXPECT_FALSE(manager().ShowAdIfAvailable()) << "not twice while the first is on screen";
    // Changes the scale while the advert is up. Dismissed leaves 0.5 in place for the moment, and
    // the end of the frame puts back the 0 from before the advert.
    tm().setTimeScale(0.5f);
    ad->Dismissed.Invoke();
    EXPECT_EQ(Time::timeScale, 0.5);
    Frames(1);
    EXPECT_EQ(Time::timeScale, 0);
}

TEST(AppOpenLoad, AFailedLoadIsLoggedAndNotRetried) {
    // The service pointer refers to this local object. It is declared before the engine so that it
    // outlives it, and is disconnected before the test returns.
    test::FakeAds ads;
    Services::appOpenAds = &ads;
    Engine engine;
    LogCapture log;
    AppOpenAdManager::Instance().LoadAd();
    ads.FinishAppOpenLoad(false);
    EXPECT_TRUE(log.Contains("Failed to load the ad. (reason: no fill)"));
    EXPECT_TRUE(ads.appOpenLoads.empty());
    EXPECT_FALSE(AppOpenAdManager::Instance().ShowAdIfAvailable());
    Services::DisconnectAll();
}

}  // namespace
}  // namespace knot

namespace knot {
namespace {

// Kept apart from AppOpen, whose SetUp runs past the start of the first level, the very moment
// tested here.
class AfterSplash : public test::ServicesTest {};

TEST_F(AfterSplash, TheFirstLevelShowsAnAdvertThatHasArrivedWhenSwitchedOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Drops loads left from an earlier start. FinishAppOpenLoad answers the oldest one, which
        // would otherwise not belong to the Boot below.
        ads.appOpenLoads.clear();
        Boot();
        // The switch and the finished load must both be in place before frames run, since the
        // offer is made when the first level starts.
        MyFireBaseRemoteStuff::ShowAOAAfterSplash = on;
        auto ad = ads.FinishAppOpenLoad(true);
        ASSERT_TRUE(ad);
        ASSERT_LT(FramesUntil([&] { return level() && level()->waitingForTap; }), 100);
        EXPECT_EQ(ad->shows, on ? 1 : 0);
        EXPECT_EQ(Time::timeScale, 0) << "the first level waits frozen";
    }
}

}  // namespace
}  // namespace knot

namespace knot {
namespace {

class BannerInLevels : public test::ServicesTest {};

TEST_F(BannerInLevels, ShownWhenPlayBeginsOnlyWhenSwitchedOnAndNotTooEarly) {
    struct Case {
        int level;
        bool remoteSwitch;
        bool shown;
    };
    // Level 37 follows the remote switch; level 3 shows no banner even with the switch on, as it
    // comes too early.
    for (const Case c : {Case{37, false, false}, Case{37, true, true}, Case{3, true, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " switch " << c.remoteSwitch);
        Boot(Unlocked(c.level));
        MyFireBaseRemoteStuff::ShowBannerInLevels = c.remoteSwitch;
        ASSERT_LT(FramesUntil([&] { return level() && level()->waitingForTap; }), 100);
        // Begins the play directly in place of the tap that the level is waiting for.
        level()->OnLevelStartStuff();
        ads.calls.clear();
        ASSERT_LT(FramesUntil([&] { return level()->levelstate == LevelStates::PlayingSuperSlowTime; }, 600),
                  600);
        EXPECT_EQ(ads.Count("ShowBanner"), c.shown ? 1 : 0);
        EXPECT_EQ(MaxMeditation::Instance->IsBannerShowing, c.shown);
        level()->PlayingInNormalTime();
        EXPECT_FALSE(MaxMeditation::Instance->IsBannerShowing);
        // Where no banner was shown, hiding it is no change and does not reach the service, so the
        // count stays 0.
        EXPECT_EQ(ads.Count("HideBanner"), c.shown ? 1 : 0);
    }
}

}  // namespace
}  // namespace knot
