/*
 * Tests the engine's mixer, sources, clips and sound device, mostly by measuring what comes out.
 * The Audio fixture taps the stereo mix into a vector. A test adds sources, steps the engine in
 * frames of 1/60 s and measures a range of the collected output, so times and levels follow from
 * the number of frames run. The device test lets SDL's own thread pull the mix instead and has to
 * wait in real time. The last test leaves sound aside and adds systems while the engine is walking
 * its list.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

constexpr int kRate = AudioSystem::kSampleRate;

// The phase advances by the clip's own sample rate, so the tone has the same pitch in Hz whatever
// rate the clip is stored at. Its RMS is the amplitude divided by the square root of two.
AudioClipPtr SineClip(float seconds, float amplitude = 0.5f, int frequency = kRate, float hz = 1000) {
    std::vector<float> s(static_cast<std::size_t>(seconds * static_cast<float>(frequency)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2 * std::numbers::pi_v<float> * hz * static_cast<float>(i) / frequency);
    return AudioClip::Create("sine", 1, frequency, std::move(s));
}

// The engine's audio with the mix collected frame by frame, as the tests hear it.
class Audio : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        system = &AudioSystem::Get();
        // The tap hands over interleaved left and right samples, so count frames are 2 * count
        // floats. It is set before any source exists, so the vector starts with the first mixed
        // frame.
        system->SetTap(
            [this](const float* frames, int count) { mix.insert(mix.end(), frames, frames + 2 * count); });
        AudioMixer& m = system->mixer();
        m.ExposeVolume(m.master(), "MasterVol");
        // SFX hangs below the master, so a source on it is scaled by both volumes.
        sfx = &m.AddGroup("SFX", m.master());
        m.ExposeVolume(*sfx, "SFXVol");
        m.ExposePitch(*sfx, "SFXPitch");
    }

    AudioSource* Source(AudioClipPtr clip, AudioMixerGroup* group = nullptr, bool active = true) {
        // The scope holds back the component's waking until this method returns. By then the clip,
        // the group and the active flag are set. Without it the source would wake inside
        // AddComponent, with no clip to play.
        Engine::ConstructionScope scope;
        auto* go = GameObject::Create("source");
        auto* s = go->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->outputAudioMixerGroup = group;
        go->SetActive(active);
        return s;
    }

    // RMS of the left channel over output frames [from, to).
    float Rms(std::size_t from, std::size_t to) const {
        // The range must not be empty, since its length is the divisor, and it must end within
        // frames().
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += static_cast<double>(mix[2 * i]) * mix[2 * i];
        return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
    }
    std::size_t frames() const { return mix.size() / 2; }

    AudioSystem* system = nullptr;
    AudioMixerGroup* sfx = nullptr;
    std::vector<float> mix;
};

TEST_F(Audio, AKnownClipThroughAMinusSixDecibelGroupHasTheExpectedLevel) {
    ASSERT_TRUE(system->mixer().SetFloat("SFXVol", -6));
    Source(SineClip(1.0f, 0.5f), sfx);
    Frames(30);  // half a second of 1/60 s frames
    ASSERT_EQ(frames(), static_cast<std::size_t>(kRate / 2));
    // Worked out: 0.5 times 10^(-6/20), about 0.501, is a peak of 0.251, and divided by 1.414 an
    // RMS of about 0.177.
    const float expected = 0.5f * std::pow(10.0f, -6.0f / 20.0f) / std::numbers::sqrt2_v<float>;
    // The window opens 4800 frames in, which leaves the start of playback out of the average.
    EXPECT_NEAR(Rms(4800, 19200), expected, expected * 0.005f);
    for (std::size_t i = 4800; i < 4900; ++i)
        ASSERT_EQ(mix[2 * i], mix[2 * i + 1]) << "a mono clip plays the same on both sides";
}

TEST_F(Audio, APileUpOfLoudSoundsStaysBelowTheCeiling) {
    for (int i = 0; i < 4; ++i)
        Source(SineClip(0.5f, 0.9f), sfx);  // in phase: 3.6 at the crests
    Frames(6);
    float peak = 0;
    for (float s : mix)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, AudioRenderer::kCeiling + 1e-6f);
    // The lower bound matters as well: the limiter should bring the peak down to the ceiling and
    // not far beneath it.
    EXPECT_GT(peak, AudioRenderer::kCeiling - 0.01f);
    // Under the ceiling nothing is touched (the level test above measures that exactly).
}

TEST_F(Audio, DecibelsMapToGainsAndBadParametersAreRefused) {
    // -80 dB is where silence begins: the gain there is exactly 0 and not the 0.0001 that the
    // formula gives, while -79.9 still follows the formula. The tolerance of 1e-5 is fine enough
    // to tell the two apart.
    struct Case {
        float db, gain;
    } cases[] = {{0, 1}, {-6, 0.50119f}, {-20, 0.1f}, {-79.9f, 1.0116e-4f}, {-80, 0}, {-200, 0}};
    for (auto c : cases)
        EXPECT_NEAR(DecibelsToGain(c.db), c.gain, 1e-5f) << c.db;

    AudioMixer& m = system->mixer();
    float v = 1;
    EXPECT_FALSE(m.SetFloat("NoSuchVol", -3));
    EXPECT_FALSE(m.GetFloat("NoSuchVol", v));
    EXPECT_FALSE(m.SetFloat("SFXVol", std::nanf("")));
    // A value below the range is accepted and clamped, unlike NaN, which is refused. Reading it
    // back gives kMixerSilenceDb and not -500.
    EXPECT_TRUE(m.SetFloat("SFXVol", -500));
    ASSERT_TRUE(m.GetFloat("SFXVol", v));
    EXPECT_EQ(v, kMixerSilenceDb);
    EXPECT_EQ(m.EffectiveGain(sfx), 0.0f);
    // -6 dB on the master and -6 dB on the group add up to -12 dB, or 0.501 * 0.501 = 0.251 as a
    // gain.
    EXPECT_TRUE(m.SetFloat("MasterVol", -6) && m.SetFloat("SFXVol", -6));
    EXPECT_NEAR(m.EffectiveGain(sfx), DecibelsToGain(-12), 1e-6f) << "gains multiply down the tree";
}

// How long a one-second clip lasts, in 1/60 s frames, at each rate.
TEST_F(Audio, PitchAndClipRateSetHowLongAClipLasts) {
    // The expected count is 60 divided by both pitches, so pitch 0.5 gives 120. A clip stored at
    // 24000 Hz still lasts one second, because its own rate is converted to the output's.
    struct Case {
        int clipRate;
        float pitch;
        float groupPitch;
        int frames;
    } cases[] = {
        {kRate, 1, 1, 60}, {kRate, 2, 1, 30}, {kRate, 0.5f, 1, 120}, {24000, 1, 1, 60}, {kRate, 1, 2, 30},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.clipRate << " Hz, pitch " << c.pitch << ", group " << c.groupPitch);
        // Set for every case, since the mixer outlives the loop turn and would keep the previous
        // group pitch.
        system->mixer().SetFloat("SFXPitch", c.groupPitch);
        AudioSource* s = Source(SineClip(1.0f, 0.5f, c.clipRate), sfx);
        s->pitch = c.pitch;
        // Looking one frame before the end and again right after it pins the duration down to a
        // single frame.
        Frames(c.frames - 1);
        EXPECT_TRUE(s->isPlaying());
        Frames(1);
        EXPECT_FALSE(s->isPlaying());
        // Removed at once, so that one case's source is gone before the next case begins.
        DestroyImmediate(&s->gameObject());
    }
}

TEST_F(Audio, AGroupAtPitchZeroHoldsItsVoicesSilentUntilItMovesAgain) {
    AudioSource* s = Source(SineClip(1.0f), sfx);
    Frames(12);
    // Twelve frames are 0.2 s. The play head must stay at this value through the freeze and move
    // on from it afterwards.
    const float at = s->time();
    EXPECT_NEAR(at, 0.2f, 1e-3f);
    system->mixer().SetFloat("SFXPitch", 0);
    const std::size_t frozen = frames();
    Frames(120);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), at);
    // The ramp and the latency are skipped because the voice fades out over them, and only what
    // follows has to be silent.
    EXPECT_LT(Rms(frozen + AudioRenderer::kRampFrames + AudioRenderer::kLatencyFrames, frames()), 1e-6f)
        << "a frozen voice is quiet, not a held level";
    system->mixer().SetFloat("SFXPitch", 1);
    Frames(6);
    EXPECT_NEAR(s->time(), at + 0.1f, 1e-3f);
}

TEST_F(Audio, SourcesPlayWhenActivatedStopWhenDeactivatedAndLoop) {
    AudioSource* s = Source(SineClip(0.25f), sfx, false);
    s->loop = true;
    // This call has no effect on an inactive source. The later activation starts playback through
    // playOnAwake, which is on until the test clears it below.
    s->Play();
    EXPECT_FALSE(s->isPlaying()) << "an inactive source stays silent";
    s->gameObject().SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "playing from the activation on, before any sample is mixed";
    Frames(30);
    EXPECT_TRUE(s->isPlaying()) << "a loop outlasts its clip";
    // 30 frames cover the clip exactly twice, so the play head has wrapped back to 0. Three more
    // frames then bring it to 0.05 s.
    EXPECT_NEAR(s->time(), 0.0f, 1e-3f) << "0.5 s into a 0.25 s loop";
    Frames(3);
    EXPECT_NEAR(s->time(), 0.05f, 1e-3f);

    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    const std::size_t stopped = frames();
    Frames(3);
    EXPECT_LT(Rms(stopped + AudioRenderer::kRampFrames + AudioRenderer::kLatencyFrames, frames()), 1e-6f);

    // With this off, activation alone no longer starts the source, and it takes an explicit Play.
    s->playOnAwake = false;
    s->gameObject().SetActive(true);
    EXPECT_FALSE(s->isPlaying());
    s->SetTime(0.1f);
    s->Play();
    Frames(3);
    EXPECT_NEAR(s->time(), 0.15f, 1e-3f) << "Play starts where SetTime put the play head";
    s->SetTime(0.02f);
    Frames(3);
    EXPECT_NEAR(s->time(), 0.07f, 1e-3f) << "SetTime on a playing source seeks";
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // Stop also rewinds, so a later Play would begin at the start of the clip.
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(Audio, MutedSourcesAndTheSilentMasterAreSilentAndComeBack) {
    AudioSource* s = Source(SineClip(2.0f), sfx);
    s->loop = true;
    Frames(10);
    const float loud = Rms(frames() - 800, frames());
    EXPECT_GT(loud, 0.3f);
    s->mute = true;
    // Two frames pass but only the last 800 output frames are measured, so the fade to silence
    // lies outside the window. The level must then be exactly zero, not merely low.
    Frames(2);
    EXPECT_EQ(Rms(frames() - 800, frames()), 0.0f);
    s->mute = false;
    system->mixer().SetFloat("MasterVol", kMixerSilenceDb);
    Frames(2);
    EXPECT_EQ(Rms(frames() - 800, frames()), 0.0f);
    EXPECT_TRUE(s->isPlaying()) << "muting the master silences without stopping";
    system->mixer().SetFloat("MasterVol", 0);
    Frames(2);
    // The master comes back to within one percent of the level measured before muting, on the same
    // voice.
    EXPECT_NEAR(Rms(frames() - 800, frames()), loud, loud * 0.01f);
}

TEST_F(Audio, ACaptureRecordsTheMixAsAWaveFile) {
    test::TempDir dir;
    const auto path = dir.path() / "out.wav";
    ASSERT_TRUE(system->StartCapture(path));
    Source(SineClip(1.0f, 0.5f), sfx);
    Frames(60);
    ASSERT_TRUE(system->StopCapture());

    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // One second of audio: a 44-byte header, then kRate frames of two channels with two bytes
    // each.
    ASSERT_EQ(bytes.size(), 44u + kRate * 2 * 2);
    // WAV headers store numbers low byte first. The top byte becomes unsigned before its shift,
    // since a value of 128 or more would otherwise run into the sign bit of an int.
    auto u32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
               static_cast<unsigned>(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out the first eight bytes, which are the tag and the size field itself.
    // Offset 24 holds the sample rate and offset 40 the number of audio bytes.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(u32(24), static_cast<unsigned>(kRate));
    EXPECT_EQ(u32(40), kRate * 4u);
    // The loudest sample is the clip's amplitude, in 16 bits.
    int peak = 0;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        peak = std::max(peak,
                        std::abs(static_cast<int>(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8))));
    EXPECT_NEAR(peak, 0.5 * 32767, 40);

    test::TempDir missing;
    LogCapture log;
    // The folders above the file do not exist. The capture has to fail and log it instead of
    // creating them.
    EXPECT_FALSE(system->StartCapture(missing.path() / "no" / "such" / "dir.wav"));
    EXPECT_TRUE(log.Contains("cannot create"));
}

TEST_F(Audio, BadClipsAreRefusedAndOnlyTheClipASourceStartedWithPlays) {
    LogCapture log;
    // Three clips, each with one fault: an unsupported channel count, three samples that do not
    // divide into stereo frames, and a rate of zero. Each refusal logs one error.
    EXPECT_FALSE(AudioClip::Create("three", 3, kRate, std::vector<float>(9)));
    EXPECT_FALSE(AudioClip::Create("odd", 2, kRate, std::vector<float>(3)));
    EXPECT_FALSE(AudioClip::Create("rate", 1, 0, std::vector<float>(3)));
    EXPECT_EQ(log.errors(), 3);
    AudioSource* s = Source(nullptr, sfx);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    Frames(2);
    EXPECT_EQ(system->playingVoices(), 0);

    s->clip = SineClip(1.0f);
    s->Play();
    Frames(2);
    s->clip = SineClip(1.0f, 0.5f, 24000);
    // The swap is noticed when the frame runs, so the source is checked after it.
    Frames(1);
    EXPECT_FALSE(s->isPlaying()) << "a clip swapped under a playing source stops it";
    s->Play();
    Frames(30);
    // Thirty frames are half a second, and time() must say so although the clip holds 24000
    // samples a second and the output runs at kRate.
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f) << "and the new clip plays at its own rate";
}

// The device path: SDL's dummy driver pulls the mix from its own thread at
// the pace of real time, while the game thread changes sources every frame.
TEST(AudioDevice, TheCallbackPlaysWhatTheGameThreadHandsOver) {
    // The final 0 leaves a driver already chosen in the environment alone. It has to be set before
    // the AudioSystem is built, as that is when SDL picks its driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine engine;
    AudioSystem& system = engine.AddSystem(std::make_unique<AudioSystem>(true));
    if (!system.hasDevice()) GTEST_SKIP() << "no SDL audio driver";
    auto* go = GameObject::Create("source");
    auto* s = go->AddComponent<AudioSource>();
    s->clip = SineClip(0.1f);
    // No construction scope here: the source woke inside AddComponent without a clip, so it needs
    // an explicit Play.
    s->Play();
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(s->isPlaying());
    // The clip ends 0.1 s of device time after it started; allow a slow machine plenty.
    for (int i = 0; i < 400 && s->isPlaying(); ++i) {
        // A new volume on each turn gives the game thread a change to hand over while the callback
        // is mixing. With 5 ms a turn, 400 turns allow at least 2 s for a clip of 0.1 s.
        s->volume = 0.5f + 0.001f * static_cast<float>(i);
        SDL_Delay(5);
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(system.playingVoices(), 0);
}

// A system may be added while the engine walks its systems: the first sound
// can come from a contact hook that a physics step dispatches.
TEST(EngineSystems, AddingASystemFromInsideASystemHookIsSafe) {
    Engine engine;
    struct Counter : EngineSystem {
        int begins = 0, ends = 0;
        void BeginFrame() override { ++begins; }
        void EndFrame() override { ++ends; }
    };
    struct Adder : EngineSystem {
        Counter* added = nullptr;
        void BeginFrame() override {
            // Adds only once; without this test every frame would add another 17 systems.
            if (added) return;
            for (int i = 0; i < 16; ++i)  // enough to make the list move
                Engine::Current().AddSystem(std::make_unique<EngineSystem>());
            added = &Engine::Current().AddSystem(std::make_unique<Counter>());
        }
    };
    engine.AddSystem(std::make_unique<Adder>());
    // Added after the Adder, so its turn comes once the list has grown. The reference stays valid
    // through that, because the list holds owning pointers and the system itself does not move.
    Counter& before = engine.AddSystem(std::make_unique<Counter>());
    engine.RunFrames(2);
    EXPECT_EQ(before.begins, 2) << "the systems after the one that added still run";
    Adder* adder = engine.GetSystem<Adder>();
    ASSERT_NE(adder->added, nullptr);
    EXPECT_EQ(adder->added->begins, 2) << "one added at the start of a frame runs the rest of it";
    EXPECT_EQ(adder->added->ends, 2);
}

}  // namespace
}  // namespace knot
