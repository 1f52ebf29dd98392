/*
 * Runs the game on the real desktop services instead of fakes, from start-up to a won level, a
 * paid rewarded advert or an app-open advert. The services are connected to the engine before the
 * first scene loads, and the tests then drive frames and look at the results from outside: the
 * analytics file, the captured log, the clocks and the engine's suspended state. Full-screen
 * adverts suspend the engine and close by themselves when their countdown ends, so the tests wait
 * for them and raise no notification.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "audio/MenuMusic.h"
#include "content/Game.h"
#include "content/Services.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/FileIO.h"
#include "flow/FlowFixture.h"
#include "flow/LevelManager.h"
#include "services/MaxMeditation.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// A whole run on the desktop services: the main scene, a level played to a win.
class DesktopRun : public test::FlowTest {
  protected:
    // Left empty so that the game does not start here; a test can first write settings or change a
    // level's setup and then start it.
    void SetUp() override {}
    void BeforeMainScene() override {
        // Capture begins before the services connect, so anything they log while connecting is
        // searched for secrets as well.
        log = std::make_unique<LogCapture>();
        services = &ConnectDesktopServices(*engine);
    }
    std::vector<nlohmann::json> AnalyticsLines() {
        // The file holds one JSON object on each line. A malformed line throws and fails the test;
        // a file that does not exist gives an empty list.
        std::vector<nlohmann::json> out;
        std::ifstream in(data.path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::unique_ptr<LogCapture> log;
    // Not owned here: it is the address of the object that ConnectDesktopServices returns by
    // reference, and stays null until the main scene is prepared.
    DesktopServices* services = nullptr;
};

TEST_F(DesktopRun, AWonLevelLeavesItsEventsInTheAnalyticsFileAndNoSecretAnywhere) {
    // Has to be on disk before StartPlaying, because that is when the services are connected.
    ASSERT_TRUE(WriteFileAtomically(data.path() / "services.json",
                                    R"({"deployment": {"sdkKey": "KEY-SECRET-0123456789",
                                        "rewardedUnitId": "0badc0de0badc0de"}})"));
    setups["1-First"].autoTimeSlow = false;
    StartPlaying();
    // The wait gives up after 1200 frames, 20 s of play. Comparing with the same number turns a
    // timeout into a failure.
    ASSERT_LT(FramesUntil([&] { return gm().gameState == GameStates::Win; }, 60 * 20), 60 * 20);
    Frames(60);

    std::vector<std::string> names;
    for (auto& e : AnalyticsLines()) {
        EXPECT_TRUE(e["time"].is_string());
        names.push_back(e["service"].get<std::string>() + ":" + e["name"].get<std::string>());
        if (e["name"] == "Lv_1_s" || e["name"] == "Lv_1_w") {
            EXPECT_EQ(e["parameters"], (nlohmann::json{{"level_name", "1-First"}}));
        }
    }
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("analytics:Lv_1_s"));
    EXPECT_TRUE(has("analytics:Lv_1_w"));
    EXPECT_TRUE(has("attribution:af_inters_api_called"));

    auto text = ReadTextFile(data.path() / "analytics.jsonl");
    ASSERT_TRUE(text);
    // Both values must stay out of the log and out of the analytics file, which is searched as raw
    // text so that no field can be missed.
    for (const char* secret : {"KEY-SECRET-0123456789", "0badc0de0badc0de"}) {
        EXPECT_FALSE(log->Contains(secret));
        EXPECT_EQ(text->find(secret), std::string::npos);
    }
}

TEST_F(DesktopRun, ARewardedAdvertFreezesThePlayAndPaysThroughTheWrapper) {
    StartPlaying();
    Frames(60);  // the adverts have loaded
    // Shortens the countdown to one second, so that the advert ends well within the 200 frames
    // allowed below.
    services->ads().settings().countdownSeconds = 1;
    // A value no payment has, so a listener that was not called can be told from a payment of 0.
    int paid = -1;
    MaxMeditation& mm = *MaxMeditation::Instance;
    mm.OnRewardAdCompleted.RemoveAllListeners();
    mm.OnRewardAdCompleted.AddListener([&](int amount) { paid = amount; });
    const TimeTypes before = tm().GetBaseTimeScaleType();
    mm.ShowRewardedAd();
    ASSERT_TRUE(mm.IsShowingRewardAd);
    // Half a second, inside the one-second countdown, so the advert must still be up and the play
    // frozen.
    Frames(30);
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(services->ads().fullscreenShowing());
    EXPECT_TRUE(engine->suspended());
    ASSERT_LT(FramesUntil([&] { return !mm.IsShowingRewardAd; }, 200), 200);
    EXPECT_FALSE(engine->suspended());
    EXPECT_EQ(paid, 5);
    EXPECT_EQ(tm().GetBaseTimeScaleType(), before);
    EXPECT_FALSE(mm.IsGameMuted());
    // The next advert loads some time after the close, so this waits for it; the check that
    // follows decides whether it came.
    FramesUntil(
        [&] { return mm.rewardedRetryAttempt == 0 && services->ads().IsReady(AdFormat::Rewarded, ""); }, 200);
    EXPECT_TRUE(services->ads().IsReady(AdFormat::Rewarded, "")) << "the next one is loaded";
}

TEST_F(DesktopRun, ReturningFromTheBackgroundReachesTheAppOpenNotifier) {
    Boot({}, false);
    std::vector<AppState> states;
    services->ads().AppStateChanged.AddListener([&](AppState s) { states.push_back(s); });
    // Pausing and resuming the engine must reach listeners as Background and then Foreground, in
    // that order and once each.
    engine->SetApplicationPaused(true);
    engine->SetApplicationPaused(false);
    EXPECT_EQ(states, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    EXPECT_TRUE(log->Contains("App State is Foreground"));
}

// From the splash on, as the game starts: the app-open advert asked for at
// the splash has arrived when the first level offers it, and while it is up
// the game is paused as a phone pauses it: no game frames, clocks still, the
// music silent and held where it was.
TEST(DesktopLaunch, TheAdvertAfterTheSplashShowsAndPausesTheGame) {
    // Declared before the engine, so the folder is removed only after the engine that uses it has
    // been destroyed.
    test::TempDir data;
    Engine engine(EngineOptions{.dataDir = data.path(), .logToFile = false});
    DesktopServices& services = ConnectDesktopServices(engine);
    RegisterGameScenes(engine);
    engine.sceneManager().LoadScene(0);
    // Tests the condition once more after the last frame, so success on the final allowed frame
    // still counts.
    auto until = [&](const std::function<bool()>& done, int limit) {
        for (int n = 0; n < limit && !done(); ++n)
            engine.RunFrame(1.0 / 60.0);
        return done();
    };
    ASSERT_TRUE(until([&] { return services.ads().fullscreenShowing(); }, 60 * 8));
    ASSERT_TRUE(LevelManager::Instance && LevelManager::Instance->waitingForTap);
    EXPECT_TRUE(engine.suspended());
    auto menuMusic = FindObjectsOfType<MenuMusic>();
    ASSERT_FALSE(menuMusic.empty());
    AudioSource& music = *menuMusic.front()->music;
    const auto frames = engine.frames();
    // Read while the game is already suspended. The clocks must not move at all, so they are
    // compared exactly below.
    const double gameTime = Time::time, unscaled = Time::unscaledTime;
    const float heard = music.time();
    engine.RunFrames(60);
    EXPECT_EQ(engine.frames(), frames);
    // The total is exactly 60, which also shows that the wait above stopped before any suspended
    // frame had run.
    EXPECT_EQ(engine.suspendedFrames(), 60);
    EXPECT_EQ(Time::time, gameTime);
    EXPECT_EQ(Time::unscaledTime, unscaled);
    EXPECT_TRUE(AudioSystem::Get().paused());
    EXPECT_EQ(music.time(), heard);

    // Headless, it closes itself once its countdown has run.
    ASSERT_TRUE(until([&] { return !services.ads().fullscreenShowing(); }, 60 * 6));
    engine.RunFrames(30);
    EXPECT_FALSE(engine.suspended());
    EXPECT_FALSE(AudioSystem::Get().paused());
    // Counts on from the value taken when the advert appeared: the suspended frames added nothing,
    // and the 30 after the close all count.
    EXPECT_EQ(engine.frames(), frames + 30);
    EXPECT_GT(Time::unscaledTime, unscaled);
    EXPECT_NE(music.time(), heard);
    EXPECT_TRUE(LevelManager::Instance->waitingForTap) << "the level still waits for its tap";
}

}  // namespace
}  // namespace knot
