#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/LevelCheck.h"

namespace knot {

// A recording read back: interleaved float samples in [-1, 1].
struct WavData {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Reads a 16-bit PCM WAV file (what the game records); none, with `error`
// naming the file and the problem, for anything else.
std::optional<WavData> ReadWav(const std::filesystem::path& path, std::string& error);

// A click is a step in the waveform that its surroundings do not explain:
// the jump from one sample to the next, compared with the root mean square
// of the jumps around it (a few milliseconds either side, leaving out the
// jump itself and its immediate neighbours). Bright sounds have large jumps
// everywhere, so only a jump far above the local high-frequency content, and
// loud enough to hear, counts. Jumps closer together than `mergeSeconds`
// are one click.
struct ClickDetector {
    float ratio = 10;       // jump / local rms of jumps
    float minJump = 0.01f;  // -40 dBFS: a smaller step is not heard
    double windowSeconds = 0.0025;
    int core = 2;  // samples either side left out of the local estimate
    double mergeSeconds = 0.01;
};

struct Click {
    double seconds = 0;  // where, from the start of the recording
    float jump = 0;      // the sample-to-sample step
    float expected = 0;  // the local rms of steps it is compared with
};

std::vector<Click> FindClicks(const WavData& wav, const ClickDetector& detector = {});

// EBU R128 figures of a recording.
struct LoudnessFigures {
    double integrated = -70;    // LUFS, gated
    double range = 0;           // LU
    double truePeak = -100;     // dBTP
    double maxMomentary = -70;  // LUFS, the loudest 400 ms
};

// Debian's ffmpeg, run by this fixed path with a fixed argument vector (no
// shell, no search path): the recording's name is the only input.
inline constexpr const char* kFfmpegPath = "/usr/bin/ffmpeg";
bool FfmpegAvailable();
// Runs ffmpeg's ebur128 filter over the file. None, with `error`, when
// ffmpeg is missing, fails, or prints no summary.
std::optional<LoudnessFigures> MeasureLoudness(const std::filesystem::path& wav, std::string& error);
// Reads ffmpeg's log of an ebur128 run (framelog on): the last summary and
// the largest momentary value.
std::optional<LoudnessFigures> ParseEbur128Log(const std::string& log);

// One row of `knot-levels loudness`: a level's tip play (or the menu alone).
struct LoudnessResult {
    std::string name;  // the level scene, or "menu"
    bool measured = false;
    std::vector<std::string> problems;
    double seconds = 0;  // length of the recording
    LoudnessFigures mix;
    double bed = -70;  // LUFS: the same play with the effects muted, once the level has settled
    std::vector<Click> clicks;

    nlohmann::ordered_json ToJson() const;
    static std::optional<LoudnessResult> FromJson(const nlohmann::json& j);
};

inline constexpr const char* kMenuName = "menu";

// Plays `scene`'s tips headless from the launch to the verdict and a few
// seconds of the win screen, recording the mix as `--audio-out` does, then a
// second time with the effects' slider at 0 for the bed; or, for kMenuName,
// the menu alone after leaving the first level. Measures both recordings.
// The recordings go to a temporary folder that is removed afterwards.
// With `keep` set, both recordings are copied there as NAME.wav and NAME-bed.wav.
LoudnessResult MeasureLevelLoudness(const SceneRegistrar& registrar, const std::string& scene,
                                    const std::filesystem::path& keep = {});

}  // namespace knot
