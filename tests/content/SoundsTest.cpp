/*
 * Checks the game's synthesised sounds from three sides: the raw samples of each clip, their
 * loudness against each other, and their wiring in the loaded main scene. The first two tests read
 * the clips straight from GetGameSounds(), and the second builds a mixer of its own. The others
 * share a fixture that loads MainScene and runs a frame before it takes the SoundManager. Two of
 * them replace the hook SoundObj::levelLoaded to say whether a level is open, then step frames and
 * look at the music's volume or at a captured WAV file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "audio/MenuMusic.h"
#include "audio/SoundManager.h"
#include "audio/SoundObjPool.h"
#include "content/AudioOut.h"
#include "content/Game.h"
#include "content/SoundSynth.h"
#include "content/Sounds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// The floor of 1e-9 keeps log10 away from zero, so pure silence reads as -180 dB instead of minus
// infinity and can still be compared. Half of full scale, 0.5, gives about -6 dB.
float Db(float x) {
    return 20.0f * std::log10(std::max(x, 1e-9f));
}

// The synthesised sounds are made to a brief: short, distinct, with headroom
// for a few at once, and free of clicks at their ends.
TEST(GameSoundsTest, EverySoundIsShortDistinctAndCleanAtItsEnds) {
    const auto all = GetGameSounds().All();
    ASSERT_EQ(all.size(), 25u);
    // Two clips count as the same only if both their length in samples and their RMS match
    // exactly. A set drops such a pair, so its final size falls below the number of clips.
    std::set<std::pair<int, float>> fingerprints;
    for (const auto& [name, clip] : all) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), AudioSystem::kSampleRate);
        const float* d = clip->data();
        const int n = clip->samples();
        float peak = 0;
        // Summed in double because thousands of small squares added into a float would lose their
        // low digits, and the RMS serves as a fingerprint.
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(d[i]));
            peak = std::max(peak, std::fabs(d[i]));
            sum += static_cast<double>(d[i]) * d[i];
        }
        const float rms = static_cast<float>(std::sqrt(sum / n));
        fingerprints.insert({n, rms});
        // The music loops and is long, so the limits on length and the silent ends below do not
        // apply to it. Its fingerprint is already in the set by now, so it still counts in the
        // last check.
        if (name == "menuMusic") {
            EXPECT_GT(clip->length(), 8.0f);
            EXPECT_LE(Db(peak), -3.0f);
            // The loop point is no rougher than the music itself.
            float step = 0;
            for (int i = 1; i < n; ++i)
                step = std::max(step, std::fabs(d[i] - d[i - 1]));
            // When the clip loops, the last sample is followed by the first. That jump may be no
            // larger than the biggest one between two neighbours inside the clip, or it would be
            // heard as a click.
            EXPECT_LE(std::fabs(d[0] - d[n - 1]), step);
            continue;
        }
        EXPECT_GE(clip->length(), 0.05f);
        EXPECT_LE(clip->length(), 1.5f);
        // Together the two bounds hold the peak between about 0.25 and 0.71 of full scale.
        EXPECT_LE(Db(peak), -3.0f);
        EXPECT_GE(Db(peak), -12.0f);
        EXPECT_GT(Db(rms), -35.0f) << "loud enough to hear";
        EXPECT_LT(std::fabs(d[0]), 1e-3f);
        EXPECT_LT(std::fabs(d[n - 1]), 1e-3f);
    }
    EXPECT_EQ(fingerprints.size(), all.size()) << "no two sounds are the same";
}

// The mix's order, by each sound's loudest 400 ms as played: the blast is the
// loudest effect, a scream is not louder, a rope cut is louder than a rope
// made or drawn; and a time-scaled effect slowed to its group's pitch floor
// is still about as loud as at full speed rather than a rumble below hearing.
TEST(GameSoundsTest, LevelsKeepTheirOrderAndSlowedEffectsStayAudible) {
    std::map<std::string, AudioClipPtr> clips;
    for (const auto& [name, clip] : GetGameSounds().All())
        clips[name] = clip;
    // Plays the clip at the given rate by linear interpolation before measuring it. At rate 0.5 it
    // reads positions 0, 0.5, 1 and so on, which gives about twice as many samples. The rate must
    // be above zero, or x never advances. The loop stops while i + 1 is still a valid index.
    auto lufs = [&](const std::string& name, float rate = 1) {
        const AudioClip& c = *clips.at(name);
        synth::Buffer b;
        for (double x = 0; x + 1 < c.samples(); x += rate) {
            const auto i = static_cast<int>(x);
            const auto f = static_cast<float>(x - i);
            b.push_back(c.data()[i] + (c.data()[i + 1] - c.data()[i]) * f);
        }
        return synth::LoudestMomentary(b);
    };
    const float blast = lufs("fireBallImpact");
    for (const auto& [name, clip] : clips)
        if (name != "fireBallImpact" && name != "menuMusic") {
            EXPECT_LE(lufs(name), blast) << name;
        }
    EXPECT_LE(lufs("boyScream"), blast);
    EXPECT_LE(lufs("girlScream"), blast);
    EXPECT_GT(lufs("ropeCut"), lufs("ropeConnectEnd"));
    EXPECT_GT(lufs("ropeCut"), lufs("ropeConnectStart"));

    AudioMixer mixer;
    BuildGameMixer(mixer);
    AudioMixerGroup* timeScaled = mixer.FindGroup("SFXTS");
    // The request is far below what the group may bend to. The effective pitch read next is
    // therefore the group's floor and not 0.007.
    ASSERT_TRUE(mixer.SetFloat("SFXTSPitch", 0.007f));
    const float floor = mixer.EffectivePitch(timeScaled);
    EXPECT_GT(floor, 0.2f) << "the slowest time scale that still plays does not bend below hearing";
    // The 4 dB allowance is measured on the slowed samples themselves, since a stretched sound
    // spreads its energy over more time.
    for (const char* name :
         {"impaleHuman", "impaleObject", "jointSeparate", "objectImpact", "ragdollPartBoyImpact",
          "ragdollPartGirlImpact", "ropeCut", "fireBall", "fireBallImpact", "stickingToGlue"})
        EXPECT_GT(lufs(name, floor), lufs(name) - 4.0f) << name;
    // Exactly zero is a case of its own: it must get past the floor that 0.007 was raised to, or
    // effects would creep on while time stands still.
    ASSERT_TRUE(mixer.SetFloat("SFXTSPitch", 0));
    EXPECT_EQ(mixer.EffectivePitch(timeScaled), 0.0f) << "frozen time still holds them";
}

class MainSceneSounds : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameScenes(*engine);
        engine->sceneManager().LoadScene("MainScene");
        // The instance is read only after a frame has run on the loaded scene. The fatal assertion
        // below keeps the test bodies from running with a null pointer.
        Frames(1);
        sm = SoundManager::Instance.get();
        ASSERT_NE(sm, nullptr);
    }
    SoundManager* sm = nullptr;
};

TEST_F(MainSceneSounds, EverySlotHasItsSoundOnTheRightGroup) {
    AudioMixer& mixer = AudioSystem::Get().mixer();
    for (const char* p : {"MasterVol", "SFXVol", "SFXTSVol", "SFXTSPitch", "MusicVol"}) {
        float v = -1;
        EXPECT_TRUE(mixer.GetFloat(p, v)) << p;
    }
    const AudioMixerGroup* timeScaled = mixer.FindGroup("SFXTS");
    const AudioMixerGroup* sfx = mixer.FindGroup("SFX");
    // Each row binds to the SoundInfo inside the SoundManager, so the loop checks the live slots
    // and not copies of them.
    struct Slot {
        const SoundInfo& si;
        const AudioMixerGroup* group;
        bool onlyInLevels;
    } slots[] = {
        {sm->impaleHumanSI, timeScaled, true},
        {sm->impaleObjectSI, timeScaled, true},
        {sm->SharpSI, timeScaled, true},
        {sm->jointSeparateSI, timeScaled, true},
        {sm->objectImpactSI, timeScaled, true},
        {sm->ragdollPartGirlImpactSI, timeScaled, true},
        {sm->ragdollPartBoyImpactSI, timeScaled, true},
        {sm->ropeCutSI, timeScaled, true},
        {sm->fireBallSI, timeScaled, true},
        {sm->fireBallImpactSI, timeScaled, true},
        {sm->stickingToGlueSI, timeScaled, true},
        {sm->ropeConnectStartSI, sfx, true},
        {sm->ropeConnectEndSI, sfx, true},
        {sm->ropeCanceledSI, sfx, true},
        {sm->winSI, sfx, true},
        {sm->failStamp, sfx, true},
        {sm->buttonClick1SI, sfx, false},
        {sm->buttonClick2SI, sfx, false},
        {sm->buttonClick3SI, sfx, false},
        {sm->buttonBackSI, sfx, false},
        {sm->buyMissionSI, sfx, false},
    };
    // Gathers clip addresses. With 21 rows in the table, 21 distinct pointers prove that no two
    // slots share a clip.
    std::set<const AudioClip*> clips;
    for (const Slot& s : slots) {
        ASSERT_TRUE(s.si.Clip);
        SCOPED_TRACE(s.si.Clip->name());
        clips.insert(s.si.Clip.get());
        EXPECT_EQ(s.si.OutputMixer.get(), s.group);
        EXPECT_EQ(s.si.OnlyInLevels, s.onlyInLevels);
        EXPECT_FALSE(s.si.Loop);
    }
    EXPECT_EQ(clips.size(), 21u);
    EXPECT_TRUE(SoundObjPool::Instance);
}

TEST_F(MainSceneSounds, TheMusicStepsBackWhileALevelIsLoadedEvenWithTimeFrozen) {
    auto* music = FindObjectOfType<MenuMusic>();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->music && music->music->isPlaying() && music->music->loop);
    bool level = false;
    // The hook reads the local flag by reference, so flipping the flag is enough to open or close
    // the level for the music.
    SoundObj::levelLoaded = [&level] { return level; };
    EXPECT_FLOAT_EQ(music->music->volume, music->menuVolume);
    level = true;
    // With scaled time stopped, the volume can reach its target only if the glide runs on unscaled
    // time.
    Time::timeScale = 0;
    Frames(45);  // half the glide
    EXPECT_NEAR(music->music->volume, (music->menuVolume + music->inLevelVolume) / 2, 0.02f);
    // This makes 105 frames since the level opened, past the 90 that the whole glide takes, so the
    // volume must have landed exactly on its target.
    Frames(60);
    EXPECT_FLOAT_EQ(music->music->volume, music->inLevelVolume);
    level = false;
    Frames(120);
    EXPECT_FLOAT_EQ(music->music->volume, music->menuVolume);
}

TEST_F(MainSceneSounds, ARecordingHoldsTheMusicAndTheSoundsPlayed) {
    test::TempDir dir;
    SoundObj::levelLoaded = [] { return true; };  // the win jingle plays in levels only
    // Capture starts before any of the counted frames, so 30 frames put the jingle 0.5 s into the
    // file and 120 frames make it 2 s long.
    ASSERT_TRUE(EnableAudioCapture(dir.path() / "run.wav"));
    Frames(30);
    sm->PlayWin();
    Frames(90);
    ASSERT_TRUE(FinishAudioCapture());
    std::ifstream in(dir.path() / "run.wav", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A 44-byte header, then 2 s of audio with two channels of two bytes each.
    ASSERT_EQ(bytes.size(), 44u + 2 * AudioSystem::kSampleRate * 2 * 2);
    auto peakDb = [&](double from, double to) {
        int peak = 0;
        for (auto i = static_cast<std::size_t>(from * AudioSystem::kSampleRate);
             i < static_cast<std::size_t>(to * AudioSystem::kSampleRate); ++i) {
            // One stereo frame takes four bytes, and only the left channel's two are read. They
            // pass through unsigned char so that a low byte of 128 or more does not spread its
            // sign into the high byte. The cast to int16_t then restores the sample's own sign.
            const std::size_t at = 44 + 4 * i;
            const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        return Db(static_cast<float>(peak) / 32768.0f);
    };
    EXPECT_LT(peakDb(0.1, 0.5), -12.0f) << "only the quiet music at first";
    EXPECT_GT(peakDb(0.1, 0.5), -40.0f);
    EXPECT_GT(peakDb(0.5, 1.0), -8.0f) << "then the jingle";
}

}  // namespace
}  // namespace knot
