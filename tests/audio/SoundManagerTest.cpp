/*
 * Exercises the sound manager together with its emitter pool and the game mixer: which requests
 * are heard or dropped, what the request history keeps, how mixer parameters follow the time scale
 * and muting, and how emitters return to the pool. The fixture builds a fresh manager and pool for
 * each test. Tests about gaps place the game clock by hand through At, while tests about sounds
 * ending or levels unloading step the engine with Frames. A null result from a play call means
 * nothing was played. The last test covers the random start position of a looping source on its
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "audio/RandomSoundStart.h"
#include "audio/SoundManager.h"
#include "audio/SoundObjPool.h"
#include "content/Sounds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// The sample count is the length times the sample rate, so a test can work out how many frames the
// clip lasts. The sine stays within half of full scale.
AudioClipPtr Tone(float seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * AudioSystem::kSampleRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(0.1f * static_cast<float>(i));
    return AudioClip::Create("tone", 1, AudioSystem::kSampleRate, std::move(s));
}

using PlayOp = std::function<SoundObj*(SoundManager&)>;

// A sound manager and a pool of two emitters; every slot plays a short tone
// through the time-scaled group.
class Sounds : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioMixer& mixer = AudioSystem::Get().mixer();
        // The mixer must be built before the slots are filled, because their output group is
        // looked up in it by name.
        BuildGameMixer(mixer);
        Engine::ConstructionScope scope;
        auto* root = GameObject::Create("Sound");
        pool = root->AddComponent<SoundObjPool>();
        pool->startCount = 2;
        pool->PoolParentTransform = &root->transform();
        sm = root->AddComponent<SoundManager>();
        sm->AudioMixer_ = &mixer;
        SoundInfo si;
        si.Clip = Tone(0.1f);
        si.OutputMixer = mixer.FindGroup("SFXTS");
        // Each slot receives its own copy of the same settings, so a test can change the clip or
        // loop flag of one sound without touching the others.
        for (SoundInfo* slot : {&sm->impaleHumanSI,
                                &sm->impaleObjectSI,
                                &sm->SharpSI,
                                &sm->jointSeparateSI,
                                &sm->ropeConnectStartSI,
                                &sm->ropeConnectEndSI,
                                &sm->ropeCanceledSI,
                                &sm->winSI,
                                &sm->buttonClick1SI,
                                &sm->buttonClick2SI,
                                &sm->buttonClick3SI,
                                &sm->buttonBackSI,
                                &sm->buyMissionSI,
                                &sm->objectImpactSI,
                                &sm->ragdollPartGirlImpactSI,
                                &sm->ragdollPartBoyImpactSI,
                                &sm->ropeCutSI,
                                &sm->fireBallSI,
                                &sm->fireBallImpactSI,
                                &sm->failStamp,
                                &sm->stickingToGlueSI})
            *slot = si;
    }
    // Requests are judged by game time; setting the clock directly makes the gaps exact.
    SoundObj* At(double gameTime, PlayOp op) {
        Time::time = gameTime;
        return op(*sm);
    }
    // Goes by each emitter's own active flag: one waiting in the pool is inactive and adds nothing
    // to the sum.
    int activeEmitters() const {
        int n = 0;
        for (SoundObj* s : FindObjectsOfType<SoundObj>(true))
            n += s->gameObject().activeSelf();
        return n;
    }
    float Param(const char* name) const {
        // Starts from a value no test expects, so a failed read cannot pass for a real 0 or -80.
        float v = 1234;
        EXPECT_TRUE(sm->AudioMixer_->GetFloat(name, v)) << name;
        return v;
    }

    SoundManager* sm = nullptr;
    SoundObjPool* pool = nullptr;
};

// One row per sound type that has a minimum gap: the request to make, the type its history entry
// must carry, and the gap in seconds of game time.
struct Suppressed {
    const char* name;
    PlayOp op;
    SoundTypes type;
    float gap;
};
const std::vector<Suppressed>& SuppressedOps() {
    // Both impale sounds share one method with a flag, hence the lambdas; the other methods take
    // no argument and convert directly to PlayOp. The list is built on first use and shared by the
    // tests that loop over it.
    static const std::vector<Suppressed> ops = {
        {"ImpaleHuman", [](SoundManager& m) { return m.PlayImpale(true); }, SoundTypes::ImpaleHuman, 0.4f},
        {"ImpaleObject", [](SoundManager& m) { return m.PlayImpale(false); }, SoundTypes::ImpaleObject, 0.2f},
        {"Sharp", &SoundManager::PlaySharp, SoundTypes::Sharp, 0.4f},
        {"Sticking", &SoundManager::PlaySticking, SoundTypes::StickingToGlue, 0.2f},
        {"JointSeparate", &SoundManager::PlayJointSeparate, SoundTypes::JointSeparate, 0.3f},
        {"BoyImpact", &SoundManager::PlayRagdollPartBoyImpact, SoundTypes::RagdollPartBoyImpact, 2},
        {"GirlImpact", &SoundManager::PlayRagdollPartGirlImpact, SoundTypes::RagdollPartGirlImpact, 2},
        {"ObjectImpact", &SoundManager::PlayObjectImpact, SoundTypes::ObjectImpact, 0.06f},
        {"RopeCut", &SoundManager::PlayRopeCut, SoundTypes::RopeCut, 0.2f},
        {"FireBall", &SoundManager::PlayFireBall, SoundTypes::FireBall, 0.1f},
        {"FireBallImpact", &SoundManager::PlayFireBallImpact, SoundTypes::FireBallImpact, 0.3f},
    };
    return ops;
}

// Ten kinds of request are made three times each at the same instant. No frame runs in between, so
// no emitter can finish and return, and all 30 stay active.
TEST_F(Sounds, RepeatableRequestsAreAlwaysHeardAndNeverRecorded) {
    const PlayOp ops[] = {&SoundManager::PlayRopeConnectStart, &SoundManager::PlayRopeConnectEnd,
                          &SoundManager::PlayRopeCanceled,     &SoundManager::PlayWin,
                          &SoundManager::PlayButtonClick1,     &SoundManager::PlayButtonClick2,
                          &SoundManager::PlayButtonClick3,     &SoundManager::PlayButtonBack,
                          &SoundManager::PlayBuyMissionSI,     &SoundManager::PlayFailStamp};
    for (const PlayOp& op : ops)
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(At(1.0, op), nullptr);
    EXPECT_TRUE(sm->spHistory.empty());
    EXPECT_EQ(activeEmitters(), 30) << "the pool grew past its two emitters";
}

TEST_F(Sounds, ABurstStaysQuietUntilItPausesForAWholeGap) {
    EXPECT_NE(At(1.0, &SoundManager::PlayRopeCut), nullptr);
    // Only 0.1 s has passed and the rope cut gap is 0.2 s, so this one is dropped, and `canplay`
    // keeps that verdict.
    EXPECT_EQ(At(1.1, &SoundManager::PlayRopeCut), nullptr);
    EXPECT_FALSE(sm->canplay);
    // 0.25 s after the heard one, but only 0.15 s after the dropped one.
    EXPECT_EQ(At(1.25, &SoundManager::PlayRopeCut), nullptr);
    // Exactly one gap after the last request: the test is strict, so it is heard.
    EXPECT_NE(At(1.45, &SoundManager::PlayRopeCut), nullptr);
    EXPECT_TRUE(sm->canplay);
    // Dropped requests are recorded like heard ones, so four requests leave four entries. This is
    // what lets a burst prolong its own silence.
    EXPECT_EQ(sm->spHistory.size(), 4u);
}

TEST_F(Sounds, EachTypeKeepsItsOwnGap) {
    double t = 0;
    for (const auto& c : SuppressedOps()) {
        SCOPED_TRACE(c.name);
        // Jumping 100 s ahead puts every row far beyond the gaps of the rows before it.
        t += 100;
        EXPECT_NE(At(t, c.op), nullptr);
        EXPECT_EQ(At(t + c.gap * 0.9, c.op), nullptr);
        // The wait is measured from the dropped request. For a gap of 0.2 the calls fall at t, t +
        // 0.18 and t + 0.382; the last comes 0.202 s after the second, and the extra hundredth
        // keeps rounding from deciding the result.
        EXPECT_NE(At(t + c.gap * 0.9 + c.gap * 1.01, c.op), nullptr);
        ASSERT_FALSE(sm->spHistory.empty());
        EXPECT_EQ(sm->spHistory.back().SoundType, c.type);
    }
    // Every type heard at the same moment: the gaps never cross types (a boy
    // and a girl hit within 2 s are both heard).
    t += 100;
    for (const auto& c : SuppressedOps())
        EXPECT_NE(At(t, c.op), nullptr) << c.name;
}

TEST_F(Sounds, WhileTimeIsFrozenOnlyTheFirstOfEachTypeIsHeard) {
    Frames(10);
    Time::timeScale = 0;
    Frames(1);
    // Later rounds come zero game seconds after the previous request of their type, which is below
    // every gap, however many frames have run.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : SuppressedOps())
            EXPECT_EQ(c.op(*sm) != nullptr, round == 0) << c.name << ", round " << round;
        Frames(30);  // half a second of real time, none of game time
    }
}

TEST_F(Sounds, TheHistoryForgetsRequestsTwentySecondsOld) {
    At(1.0, &SoundManager::PlayRopeCut);
    At(5.0, &SoundManager::PlayFireBall);
    EXPECT_EQ(sm->spHistory.size(), 2u);
    At(21.0, &SoundManager::PlayObjectImpact);  // the first is exactly 20 s old
    // The entry from 5.0 is 16 s old and stays, so the size is 2 again but with a different pair,
    // oldest first.
    ASSERT_EQ(sm->spHistory.size(), 2u);
    EXPECT_EQ(sm->spHistory[0].SoundType, SoundTypes::FireBall);
    EXPECT_EQ(sm->spHistory[1].SoundType, SoundTypes::ObjectImpact);
    EXPECT_FLOAT_EQ(sm->spHistory[1].PlayedTimescaled, 21.0f);
}

TEST_F(Sounds, TheTimeScaledPitchFollowsTheTimeScaleAndStopsBelowItsFloor) {
    struct Case {
        double scale;
        float pitch;
    } cases[] = {{1, 1}, {0.3, 0.3f}, {0.017, 0.017f}, {0.007, 0.007f}, {0.005, 0}, {0.0001, 0}, {0, 0}};
    // The cases close in on the floor: 0.007 is still followed exactly, while 0.005 already gives
    // a pitch of 0.
    for (auto c : cases) {
        Time::timeScale = c.scale;
        Frames(1);  // the manager follows once a frame
        EXPECT_FLOAT_EQ(Param("SFXTSPitch"), c.pitch) << c.scale;
    }
}

TEST_F(Sounds, MutingTheMasterLeavesTheSettingsAloneAndUnmutingRestoresZero) {
    // The volumes are moved off zero first, so a mute that wrote to them, or an unmute that reset
    // them, would show. Music is already silent and has to remain so.
    ASSERT_TRUE(sm->AudioMixer_->SetFloat("SFXVol", -13.86f));
    ASSERT_TRUE(sm->AudioMixer_->SetFloat("SFXTSVol", -13.86f));
    ASSERT_TRUE(sm->AudioMixer_->SetFloat("MusicVol", -80));
    sm->SetMasterMute(true);
    EXPECT_EQ(Param("MasterVol"), -80.0f);
    sm->SetMasterMute(false);
    EXPECT_EQ(Param("MasterVol"), 0.0f);
    EXPECT_EQ(Param("SFXVol"), -13.86f);
    EXPECT_EQ(Param("SFXTSVol"), -13.86f);
    EXPECT_EQ(Param("MusicVol"), -80.0f);
}

TEST_F(Sounds, EmittersComeBackWhenTheirSoundEndsAndAreReused) {
    SoundObj* first = sm->PlayWin();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_TRUE(first->audiosource->isPlaying());
    EXPECT_EQ(first->audiosource->clip, sm->winSI.Clip);
    // One of the two emitters is out playing, so one is left; a returned emitter brings the count
    // back to two.
    EXPECT_EQ(pool->pool.size(), 1u);
    Frames(6);  // the 0.1 s tone ends after six frames, and the emitter notices in the next
    EXPECT_TRUE(first->gameObject().activeSelf());
    Frames(1);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(pool->pool.size(), 2u);
    EXPECT_EQ(&first->transform(), pool->PoolParentTransform->GetChild(0)) << "back under the pool's parent";

    // The number of objects is the baseline: if the loop below ever created an emitter instead of
    // reusing one, it would rise.
    const std::size_t objects = engine->sceneManager().AllGameObjects().size();
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(sm->PlayButtonClick1(), nullptr);
        ASSERT_NE(sm->PlayButtonClick1(), nullptr);
        // Eight frames cover the six of the tone and the one in which the emitter returns, so both
        // are back before the next pair is requested.
        Frames(8);
    }
    EXPECT_EQ(engine->sceneManager().AllGameObjects().size(), objects) << "two at a time fit in the pool";
    EXPECT_EQ(pool->Pull(), first) << "the oldest idle emitter goes first";
}

TEST_F(Sounds, ALevelOnlySoundStopsTheFrameAfterItsLevelUnloads) {
    Scene* level = engine->sceneManager().CreateScene("3-Fall");
    // The hook looks the scene up by name at each call, so unloading the level changes its answer
    // without further help from the test.
    SoundObj::levelLoaded = [this] { return engine->sceneManager().GetSceneByName("3-Fall") != nullptr; };
    // Looping keeps both sounds from ending by themselves. Thirty frames are about five lengths of
    // the tone, so a later stop can only come from the unloading. The fireball slot keeps the
    // default of OnlyInLevels, and the button slot turns it off.
    sm->fireBallSI.Loop = true;
    sm->buttonBackSI.Loop = true;
    sm->buttonBackSI.OnlyInLevels = false;
    SoundObj* levelSound = sm->PlayFireBall();
    SoundObj* menuSound = sm->PlayButtonBack();
    ASSERT_TRUE(levelSound && menuSound);
    Frames(30);
    EXPECT_TRUE(levelSound->audiosource->isPlaying());

    engine->sceneManager().UnloadSceneAsync(level);
    Frames(1);
    ASSERT_EQ(engine->sceneManager().GetSceneByName("3-Fall"), nullptr);
    EXPECT_FALSE(levelSound->audiosource->isPlaying());
    EXPECT_FALSE(levelSound->gameObject().activeSelf());
    // A stopped emitter goes to the back of the pool, just as one whose sound has run out.
    EXPECT_EQ(pool->pool.back(), levelSound);
    EXPECT_TRUE(menuSound->audiosource->isPlaying()) << "a menu sound plays on without a level";
    Frames(1);
    EXPECT_EQ(AudioSystem::Get().playingVoices(), 1);
}

TEST_F(Sounds, AnEmitterWithNothingToPlayGoesStraightBack) {
    // A slot without a clip still takes an emitter, which returns on the next frame.
    sm->winSI.Clip = nullptr;
    SoundObj* silent = sm->PlayWin();
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->audiosource->isPlaying());
    Frames(1);
    EXPECT_FALSE(silent->gameObject().activeSelf());
    EXPECT_EQ(pool->pool.size(), 2u);

    // A template that forgets the audio source: its emitters cannot play either,
    // so they must come back instead of piling up one per request.
    pool->soundObjPrefab = [] { return GameObject::Create("Mute")->AddComponent<SoundObj>(); };
    // Idle emitters made from the earlier template would be handed out first, so the pool is
    // emptied to force the next request to build one from the new template.
    while (!pool->pool.empty())
        pool->pool.pop_front();
    SoundObj* sourceless = sm->PlayButtonClick2();
    ASSERT_NE(sourceless, nullptr);
    Frames(1);
    EXPECT_FALSE(sourceless->gameObject().activeSelf());
    EXPECT_EQ(sm->PlayButtonClick2(), sourceless) << "reused, not a new emitter per request";
}

TEST_F(Sounds, WithoutAPoolARequestIsStillJudgedButNothingPlays) {
    DestroyImmediate(pool);
    // Null alone would look like a dropped request; `canplay` and the single history entry show
    // that it passed the gap test and merely found no emitter.
    EXPECT_EQ(sm->PlayRopeCut(), nullptr);
    EXPECT_TRUE(sm->canplay);
    EXPECT_EQ(sm->spHistory.size(), 1u);
    EXPECT_EQ(sm->PlayWin(), nullptr);
}

TEST_F(Sounds, RandomSoundStartPutsThePlayHeadSomewhereInTheClip) {
    // A fixed seed makes the drawn positions the same in each run, so the comparison at the end
    // cannot fail by chance.
    Random::InitState(7);
    auto make = [] {
        // Clip, loop flag and the link to the source are all set while the scope is open. It
        // closes when the lambda returns, and the source is expected to be playing by then, before
        // any frame has run.
        Engine::ConstructionScope scope;
        auto* go = GameObject::Create("ambience");
        auto* source = go->AddComponent<AudioSource>();
        source->clip = Tone(2.0f);
        source->loop = true;
        go->AddComponent<RandomSoundStart>()->sound = source;
        return source;
    };
    std::vector<float> starts;
    for (int i = 0; i < 4; ++i) {
        AudioSource* source = make();
        EXPECT_TRUE(source->isPlaying());
        // The position is read before a frame can advance it, so it is the starting point itself.
        starts.push_back(source->time());
    }
    Frames(1);
    for (float t : starts) {
        EXPECT_GE(t, 0.0f);
        EXPECT_LT(t, 2.0f);
    }
    // The range check alone would accept a start that is always 0; two differing positions rule
    // out a fixed one.
    EXPECT_NE(starts[0], starts[1]);
}

}  // namespace
}  // namespace knot
