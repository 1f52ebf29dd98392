/*
 * Tests the click detector on made-up signals, then uses it on the running engine, then measures a
 * whole level. FindClicks is first held to signals whose number of clicks is known. The fades test
 * records the engine's stereo output through a tap, disturbs a sounding tone and expects no
 * clicks, which proves something only while the detector tests pass. The last test plays one level
 * of the game and compares its mix with fixed bands; it is skipped where ffmpeg is missing.
 */
#include "content/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "content/Game.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "flow/GameManager.h"

namespace knot {
namespace {

constexpr int kRate = 48000;

WavData Mono(std::vector<float> samples) {
    return WavData{kRate, 1, std::move(samples)};
}

// `seconds` of a sine at `hz`, then `after` seconds more of whatever `end` makes of it.
std::vector<float> Sine(float hz, float amplitude, float seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2 * std::numbers::pi_v<float> * hz * static_cast<float>(i) / kRate);
    return s;
}

TEST(ClickDetector, FindsStepsTheSignalDoesNotExplainAndNothingElse) {
    // 12000 samples are 27.5 cycles of the 110 Hz tone, a zero crossing, where a cut would leave
    // no step to find. The extra 37 move it to 27.58 cycles, where the tone stands at about -0.15,
    // while its own steps stay below 0.0044.
    const std::size_t half = kRate / 4 + 37;  // mid-waveform, far from a zero crossing
    struct Case {
        const char* name;
        std::function<std::vector<float>()> make;
        std::size_t clicks;
    } cases[] = {
        {"a low tone cut off",
         [&] {
             auto s = Sine(110, 0.3f, 0.5f);
             std::fill(s.begin() + static_cast<std::ptrdiff_t>(half), s.end(), 0.0f);
             return s;
         },
         1},
        {"a low tone faded out over 5 ms",
         [&] {
             auto s = Sine(110, 0.3f, 0.5f);
             // The gain falls from 1 to 0 over 240 samples, 5 ms at 48000 a second; the max keeps
             // it from going negative and bringing the tone back inverted.
             for (std::size_t i = half; i < s.size(); ++i)
                 s[i] *= std::max(0.0f, 1.0f - static_cast<float>(i - half) / 240.0f);
             return s;
         },
         0},
        {"a spike on a quiet tone",
         [] {
             auto s = Sine(220, 0.05f, 0.5f);
             s[12000] += 0.2f;
             return s;
         },
         1},
        {"loud white noise, all steps and no clicks",
         [] {
             std::vector<float> s(kRate / 2);
             std::uint32_t x = 7;
             for (float& v : s) {
                 // Unsigned wrap-around and a fixed start value give the same noise on every run.
                 // The top 24 bits fit a float exactly and map to -0.4 up to just under 0.4.
                 x = x * 1664525u + 1013904223u;
                 v = 0.4f * (static_cast<float>(x >> 8) / 8388608.0f - 1.0f);
             }
             return s;
         },
         0},
        {"a bright tone starting at full level", [] { return Sine(3000, 0.5f, 0.5f); }, 0},
        {"a thud starting in the last samples of a quiet tone",
         [] {
             auto s = Sine(110, 0.02f, 0.5f);
             const float thud[] = {-0.11f, 0.02f, 0.06f, -0.08f, -0.11f};
             std::copy(std::begin(thud), std::end(thud), s.end() - 5);
             return s;
         },
         0},
        {"the same thud mid-way, with quiet after it",
         [] {
             auto s = Sine(110, 0.02f, 0.5f);
             const float thud[] = {-0.11f, 0.02f, 0.06f, -0.08f, -0.11f};
             // The same five samples on the same tone as in the case before: only their place
             // differs, so what follows a jump has to matter to the detector.
             std::copy(std::begin(thud), std::end(thud), s.begin() + 12000);
             return s;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clicks = FindClicks(Mono(c.make()));
        EXPECT_EQ(clicks.size(), c.clicks);
        if (c.clicks == 1 && clicks.size() == 1) {
            EXPECT_GT(clicks[0].jump, 10 * clicks[0].expected);
        }
    }
}

// What the game does to a sound that is sounding: none of it may click. A
// low tone, whose steps are small, shows a cut-off at once; its pitch puts
// the change far from a zero crossing.
TEST(Fades, StopsFreezesMutesSeeksAndDestructionAreClickless) {
    struct Case {
        const char* name;
        std::function<void(AudioSystem&, AudioSource*)> act;
    } cases[] = {
        {"stop", [](AudioSystem&, AudioSource* s) { s->Stop(); }},
        {"time frozen", [](AudioSystem& a, AudioSource*) { a.mixer().SetFloat("Pitch", 0); }},
        {"master muted", [](AudioSystem& a, AudioSource*) { a.mixer().SetFloat("MasterVol", -80); }},
        {"seek", [](AudioSystem&, AudioSource* s) { s->SetTime(0.5037f); }},
        {"destroyed", [](AudioSystem&, AudioSource* s) { DestroyImmediate(&s->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(EngineOptions{});
        AudioSystem& system = AudioSystem::Get();
        WavData mix{kRate, 2, {}};
        // n counts stereo frames, hence 2 * n floats. The tap is in place before the source
        // exists, so the onset of the tone is checked for clicks as well.
        system.SetTap([&mix](const float* f, int n) { mix.samples.insert(mix.samples.end(), f, f + 2 * n); });
        AudioMixer& m = system.mixer();
        m.ExposeVolume(m.master(), "MasterVol");
        AudioMixerGroup& group = m.AddGroup("SFX", m.master());
        m.ExposePitch(group, "Pitch");
        AudioSource* source = nullptr;
        {
            Engine::ConstructionScope scope;
            source = GameObject::Create("tone")->AddComponent<AudioSource>();
            // 97 Hz for one second is a whole number of cycles, so the loop point itself makes no
            // step.
            source->clip = AudioClip::Create("tone", 1, kRate, Sine(97, 0.5f, 1.0f));
            source->outputAudioMixerGroup = &group;
            source->loop = true;
        }
        engine.RunFrames(20, 1.0 / 60.0);
        // Without this, a source that never sounded would pass: silence has no clicks.
        ASSERT_TRUE(source->isPlaying());
        c.act(system, source);
        engine.RunFrames(20, 1.0 / 60.0);
        EXPECT_EQ(FindClicks(mix).size(), 0u);
        // The tap refers to mix, which is destroyed before the engine, so it has to be taken out
        // here.
        system.SetTap({});
    }
}

// One level's tip play, measured as `knot-levels loudness` does.
TEST(LevelLoudness, ALevelsTipPlayIsInsideItsBands) {
    if (!FfmpegAvailable()) GTEST_SKIP() << kFfmpegPath << " is missing (scripts/setup installs it)";
    const SceneRegistrar registrar = [](Engine& e, const GameOptions& o) { RegisterGameScenes(e, o); };
    std::string scene;
    for (const std::string& s : LevelSceneNames(registrar))
        if (GameManager::TagOf(s) == "7") scene = s;
    ASSERT_FALSE(scene.empty());
    const LoudnessResult r = MeasureLevelLoudness(registrar, scene);
    ASSERT_TRUE(r.measured) << (r.problems.empty() ? "" : r.problems.front());
    EXPECT_NEAR(r.mix.integrated, -18, 3);
    EXPECT_LE(r.mix.truePeak, -1);
    EXPECT_GE(r.mix.maxMomentary - r.bed, 6);
    EXPECT_LE(r.mix.maxMomentary - r.bed, 12);
    EXPECT_TRUE(r.clicks.empty());
    // A play that broke off early could still land inside the bands above, so its length is
    // checked too.
    EXPECT_GT(r.seconds, 5);
}

}  // namespace
}  // namespace knot
