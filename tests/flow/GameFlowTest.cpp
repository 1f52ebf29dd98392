/*
 * Runs the real main scene with small levels and checks the course of play: launch, the tap, slow
 * motion, win or loss, reset, next level and the way back to the menu. The game manager loads and
 * unloads levels over several frames, so the tests make a request, run frames until the level
 * manager appears or is replaced, and then read the state. Frames last 1/60 s, which turns the
 * game's delays into frame counts. Unlock records, level setups and time all begin anew with a
 * boot, but the setups stay in the fixture between boots of one test.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Prefs.h"
#include "flow/FlowFixture.h"

namespace knot {
namespace {

using test::FlowTest;
using test::LevelSetup;

TEST_F(FlowTest, AFreshStartUnlocksLevelOneAndWaitsFrozenForTheTap) {
    // The fixture has booted without any records, so the game has to unlock and open level 1 by
    // itself, which takes a few frames.
    ASSERT_LT(FramesUntil([&] { return level() != nullptr; }), 10);
    Frames(2);
    EXPECT_EQ(GameManager::currentLevelSceneName, "1-First");
    EXPECT_TRUE(gm().IsLevelUnlocked(1, 0));
    auto saved = ReadLevelsFile(data.path() / "RopeLevels.dat");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value().size(), 1u) << "the unlock is saved at once";

    // Taken once the level is up, so the 300 frames that follow, five seconds of real time, must
    // not add a single step while time stands still.
    std::int64_t steps = engine->physicsSteps();
    Frames(300);
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_EQ(engine->physicsSteps(), steps);
    EXPECT_EQ(level()->physicFrameCount, 0);
    EXPECT_TRUE(level()->waitingForTap);
    EXPECT_EQ(level()->LevelState(), LevelStates::StartingScene);
    EXPECT_EQ(Camera::main(), level()->Camera_.get()) << "the level's camera holds the main role";
    EXPECT_EQ(Physics2D::Get().gravity(), level()->gravity);

    level()->OnLevelStartStuff();
    EXPECT_EQ(Time::timeScale, 1);
    Frames(60);
    // Sixty frames are one second, or about 50 physics steps. The bound leaves some room for the
    // start.
    EXPECT_GT(level()->physicFrameCount, 45);
}

TEST_F(FlowTest, AStepOwedWhenTheTapFreezeBeganLeavesTheSlowStartToTheTap) {
    // A long frame as the level starts, as a window has now and then: the
    // frame that freezes for the tap still owes steps, run at time scale 0.
    for (int i = 0; i < 10 && !level(); ++i)
        engine->RunFrame(0.25);
    ASSERT_TRUE(level() && level()->waitingForTap);
    Frames(120);
    EXPECT_EQ(Time::timeScale, 0) << "the level stays frozen until the tap";
    EXPECT_EQ(level()->physicFrameCount, 0);
    // This flag marks the start of the slide into slow motion. Had the owed steps been counted,
    // the slide could have begun before the tap and ended the freeze.
    EXPECT_FALSE(level()->happened1);

    level()->OnLevelStartStuff();
    // Ninety frames are 1.5 s, about 75 steps at normal speed, while the slide begins at step 50.
    Frames(90);  // past the fixture's second of normal time: the slide has begun
    EXPECT_TRUE(level()->happened1);
    EXPECT_LT(Time::timeScale, 0.9) << "time slides towards slow motion from the tap";
}

TEST_F(FlowTest, LaunchLoadsTheHighestUnlockedMainLevel) {
    Boot(Unlocked(37));
    ASSERT_LT(FramesUntil([&] { return level() != nullptr; }), 10);
    EXPECT_EQ(GameManager::currentLevelSceneName, "37-Deep");
}

TEST_F(FlowTest, ThePhasesOfAPlayAreCountedInPhysicsSteps) {
    StartPlaying();
    struct Probe : Component {
        // -1 stands for "not seen yet", so each field keeps the count of the first step on which
        // its phase was noticed.
        int slide = -1, drawing = -1, freeze = -1;
        // Looks at the phases on physics steps and not on frames, since a frame may hold no step
        // or several and would blur the exact counts.
        void FixedUpdate() override {
            LevelManager* lm = LevelManager::Instance.get();
            int c = lm->physicFrameCount;
            if (slide < 0 && lm->happened1) slide = c;
            if (drawing < 0 && lm->LevelState() == LevelStates::PlayingSuperSlowTime) drawing = c;
            if (freeze < 0 && lm->happened2) freeze = c;
        }
    };
    auto* probe = GameObject::Create("probe")->AddComponent<Probe>();
    Frames(500);  // 400 steps: the phases and the 2.5 s slide to almost-freeze after step 275
    EXPECT_EQ(probe->slide, 50);
    EXPECT_EQ(probe->drawing, 100);
    EXPECT_EQ(probe->freeze, 275);
    EXPECT_NEAR(Time::timeScale, 0.0001, 1e-4);
    EXPECT_EQ(tm().GetBaseTimeScaleType(), TimeTypes::AlmostFreeze);

    level()->PlayingInNormalTime();
    // Time returns to normal over a short slide and not at once; 40 frames, two thirds of a
    // second, are enough for it.
    Frames(40);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 1.0f);
    EXPECT_EQ(level()->LevelState(), LevelStates::PlayingNormalTime);
}

TEST_F(FlowTest, TheWinCheckPaysAndUnlocksAfterItsGameTime) {
    // One boy and one demon, at normal speed throughout, so that game time and real time agree and
    // frames can be counted.
    setups["1-First"] = LevelSetup{.characters = {false, true}, .autoTimeSlow = false};
    StartPlaying();
    // The demon must not survive: kill it, and the level is won at 5.5 s of game time.
    for (CharacterC* c : FindObjectsOfType<CharacterC>())
        if (c->IsBadGuy) c->Health_->isAlive = false;
    int frames = FramesUntil([&] { return gm().GameState() != GameStates::Playing; });
    // 5.5 s * 60 = 330 frames, with two to spare on either side for the frame in which the check
    // falls.
    EXPECT_NEAR(frames, 330, 2);
    EXPECT_EQ(gm().GameState(), GameStates::Win);
    EXPECT_EQ(gm().GetCurrentMoney(), 100);
    EXPECT_TRUE(gm().LevelHasFinished(1, 0));
    EXPECT_TRUE(gm().IsLevelUnlocked(2, 0));
    EXPECT_EQ(LevelManager::ThisLevelPlayedCount, 0);

    gm().Lose();
    EXPECT_EQ(gm().GameState(), GameStates::Win) << "a decided level stays decided";
}

TEST_F(FlowTest, ALossResetsAfterFourSecondsOrOneWithNobodyToSave) {
    struct Case {
        const char* name;
        LevelSetup setup;
        // Seconds from the loss to the old level's end: the longer wait when somebody was lost,
        // the short one when there was nobody to save.
        double resetAfter;
        bool frozen;  // time stands almost still after the loss, as while ropes are drawn
    } cases[] = {
        {"a dead boy", LevelSetup{.characters = {false}, .deadSaved = true, .autoTimeSlow = false}, 4.0,
         false},
        {"a living demon only", LevelSetup{.characters = {true}, .autoTimeSlow = false}, 1.0, false},
        // Four seconds of almost frozen game time would be eleven hours: the wait is real time at most.
        {"a dead boy in frozen time",
         LevelSetup{.characters = {false}, .deadSaved = true, .autoTimeSlow = false}, 4.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays in place after the boot, so the level that comes back after the reset is built
        // from the same setup.
        setups["1-First"] = c.setup;
        setups["1-First"].showFailImage = true;
        StartPlaying();
        FramesUntil([&] { return gm().GameState() == GameStates::Lose; });
        ASSERT_EQ(gm().GameState(), GameStates::Lose);
        gm().Win(100, 0);
        EXPECT_EQ(gm().GameState(), GameStates::Lose) << "a decided level stays decided";
        // Set after the loss so that the way there takes its normal time and the wait alone is
        // frozen.
        if (c.frozen) TimeManager::Instance->SetBaseTime(TimeTypes::AlmostFreeze, -1, true);
        // The reference turns empty when the level is destroyed, which ends the measured wait
        // below.
        Ref<LevelManager> lost = level();
        const double lostAt = Time::time, lostAtReal = Time::unscaledTime;
        FramesUntil([&] { return !lost; });
        EXPECT_NEAR(Time::unscaledTime - lostAtReal, c.resetAfter, 0.05);
        // In the frozen case game time has hardly moved, so the real clock alone can be compared.
        if (!c.frozen) {
            EXPECT_NEAR(Time::time - lostAt, c.resetAfter, 0.05);
        }
        ASSERT_LT(FramesUntil([&] { return level() != nullptr; }), 10);
        EXPECT_EQ(GameManager::currentLevelSceneName, "1-First") << "the same level again";
        EXPECT_FALSE(level()->waitingForTap) << "a reset level starts at once";
        EXPECT_EQ(gm().GameState(), GameStates::Playing);
    }
}

TEST_F(FlowTest, TheFailStampShowsAfterOneAndAHalfSecondsOfGameTime) {
    setups["1-First"] =
        LevelSetup{.characters = {false}, .deadSaved = true, .autoTimeSlow = false, .showFailImage = true};
    StartPlaying();
    // A plain pointer is enough: the level stays for four seconds after the loss, and the 95
    // frames below take about 1.6 s.
    GameObject* stamp = level()->FailImage.get();
    EXPECT_FALSE(stamp->activeSelf());
    FramesUntil([&] { return gm().GameState() == GameStates::Lose; });
    // The stamp is due 90 frames after the loss: 80 frames are too early, and the 15 more pass the
    // mark.
    Frames(80);
    EXPECT_FALSE(stamp->activeSelf());
    Frames(15);
    EXPECT_TRUE(stamp->activeSelf());

    // Reset by hand before the stamp: the fresh level must not get the old level's stamp.
    Ref<LevelManager> first = level();
    gm().ResetLevel();
    // During the unload the old manager may still answer, so any level is not enough. Once it is
    // gone the reference gives null, and a new level differs from that too.
    ASSERT_LT(FramesUntil([&] { return level() && level() != first.get(); }), 10);
    FramesUntil([&] { return gm().GameState() == GameStates::Lose; });
    Ref<LevelManager> lost = level();
    gm().ResetLevel();
    ASSERT_LT(FramesUntil([&] { return level() && level() != lost.get(); }), 10);
    // Two seconds, while a level's own check comes at 5.5 s. A stamp shown by now could only be a
    // leftover of the lost level.
    Frames(120);  // past the old stamp's 1.5 s, before the fresh level's own check
    EXPECT_FALSE(level()->FailImage->activeSelf());
}

TEST_F(FlowTest, NextLevelFollowsTheSeriesAndLeavesAfterTheLast) {
    struct Case {
        int unlockedUpTo;
        // The part of the scene name before the dash; "2" stands for "2-Second".
        const char* from;
        const char* expect;  // "" for the main menu
    } cases[] = {{3, "2", "3-Third"}, {103, "103", ""}, {3, "M3", "M4-Drop"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        StartPlaying(Unlocked(c.unlockedUpTo));
        gm().ExitLevel();
        // A load asked for during an unload is dropped, so the menu has to be reached first.
        FramesUntil([&] { return !gm().unloading && level() == nullptr; });
        gm().LoadLevel(c.from);
        ASSERT_LT(FramesUntil([&] { return level() != nullptr; }), 10);
        gm().GoNextLevel();
        Frames(5);
        EXPECT_EQ(GameManager::currentLevelSceneName, c.expect);
        EXPECT_EQ(level() != nullptr, std::string(c.expect) != "");
        if (std::string(c.expect).empty()) {
            EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale), 0.3f) << "the menu runs at the menu time";
            EXPECT_TRUE(Prefs::HasKey("MissionAlarmBackButton"));
            EXPECT_EQ(Camera::main(), gm().MenuCamera.get()) << "the menu camera holds the main role again";
        }
    }
}

TEST_F(FlowTest, RequestsDuringAnUnloadAreDroppedAndAnUnknownTagLeavesForTheMenu) {
    StartPlaying();
    LogCapture log;
    gm().ResetLevel();
    // Set at once by the call, before another frame runs, which is what makes the requests below
    // count as late.
    EXPECT_TRUE(gm().unloading);
    gm().ResetLevel();  // ignored: the first reset is still unloading
    gm().LoadLevel("2");
    gm().GoNextLevel();
    ASSERT_LT(FramesUntil([&] { return level() != nullptr; }), 10);
    Frames(3);
    EXPECT_EQ(GameManager::currentLevelSceneName, "1-First");
    // The main scene and one level. A dropped request that loaded after all would add a third
    // scene or change the name above.
    EXPECT_EQ(engine->sceneManager().sceneCount(), 2);

    // The back key pressed while next is unloading the level: next goes on.
    gm().GoNextLevel();
    gm().ExitLevel();
    ASSERT_LT(FramesUntil([&] { return level() != nullptr && !gm().unloading; }), 10);
    EXPECT_EQ(GameManager::currentLevelSceneName, "2-Second");
    // And the HUD's reset pressed while the level has no name any more (it is on its way out).
    GameManager::currentLevelSceneName.clear();
    gm().ResetLevel();
    EXPECT_FALSE(gm().unloading);
    // Put back so that the last part starts from the level that is really loaded.
    GameManager::currentLevelSceneName = "2-Second";
    // Checked before the unknown tag is requested, so whatever that request logs is not counted
    // here.
    EXPECT_EQ(log.errors(), 0) << log.text();

    gm().LoadLevel("77");
    Frames(3);
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(engine->sceneManager().sceneCount(), 1);
}

TEST_F(FlowTest, PlaysOfTheSameLevelAreCountedUntilItIsWon) {
    // A level without characters is won at its check, as there is nobody to lose, and the last
    // part of the test relies on that.
    setups["1-First"] = LevelSetup{.autoTimeSlow = false};
    StartPlaying();
    EXPECT_EQ(LevelManager::ThisLevelPlayedCount, 1);
    for (int expected : {2, 3}) {
        gm().ResetLevel();
        // May be taken after the reset call, since the old level is still there until later frames
        // unload it.
        Ref<LevelManager> old = level();
        ASSERT_LT(FramesUntil([&] { return level() && level() != old.get(); }), 10);
        EXPECT_EQ(LevelManager::ThisLevelPlayedCount, expected);
    }
    FramesUntil([&] { return gm().GameState() == GameStates::Win; });
    EXPECT_EQ(LevelManager::ThisLevelPlayedCount, 0);
}

TEST_F(FlowTest, AFinishedLevelPaysATenthAndALevelOpenedAloneGoesToTheMainScene) {
    StartPlaying(Unlocked(103, true));  // the last level is finished, so nothing further unlocks
    EXPECT_TRUE(level()->ThisLevelWasFinishedBeforeStart);
    // A tenth of the 100 that a first win pays.
    EXPECT_EQ(level()->MoneyReward, 10);

    // Single mode replaces all loaded scenes, the main scene included, so the level stands alone
    // until it brings the main scene back.
    engine->sceneManager().LoadScene("2-Second", LoadSceneMode::Single);
    Frames(1);
    EXPECT_EQ(engine->sceneManager().GetActiveScene()->name(), "2-Second");
    Frames(2);
    EXPECT_NE(engine->sceneManager().GetSceneByName("MainScene"), nullptr);
}

}  // namespace
}  // namespace knot
