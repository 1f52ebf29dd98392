/*
 * Plays a level or the menu in a headless engine, records it to WAV and turns the recording into
 * loudness figures and a list of clicks. MeasureLevelLoudness drives the work: Record runs twice,
 * once for the full mix and once for the bed, then ReadWav decodes the mix, MeasureLoudness runs
 * ffmpeg on both recordings and FindClicks scans the decoded mix. The order matters, since a
 * recording must be finished before it is read and a failed play ends the measurement. Failures
 * travel as text in the result's problems, and ToJson and FromJson carry the result to and from a
 * report.
 */
#include "content/Loudness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "content/AudioOut.h"
#include "content/Services.h"
#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "util/ScratchFolder.h"

// POSIX leaves this declaration to the program; posix_spawn is handed it so that ffmpeg inherits
// the environment.
extern char** environ;

namespace knot {
namespace {

// With a fixed step, frame counts stand for seconds of play: 7200 frames / 60 = 120 s, however
// fast the machine runs them.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 7200;      // two minutes of play at most
// 120 frames are 2 s, which leaves half a second beyond the glide. The same count also sets how
// long a level run goes on after leaving for the menu.
constexpr int kSettleFrames = 120;    // the music glides under a loaded level in 1.5 s
constexpr int kTailFrames = 180;      // the win jingle and the start of the win screen
constexpr int kMenuFrames = 20 * 60;  // the menu alone
constexpr int kLoadFrames = 1200;     // the launch, the splash and the first level

// Builds the value from single bytes, low byte first as WAV stores it, so neither alignment nor
// the host's byte order matters: 0x44 0xAC gives 0xAC44 = 44100.
std::uint32_t U16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
std::uint32_t U32(const unsigned char* p) {
    return U16(p) | U16(p + 2) << 16;
}

// Halves round away from zero: -16.25 becomes -162.5, then -163, then -16.3.
double Round1(double v) {
    return std::round(v * 10) / 10;
}

// The name in GameManager is not enough by itself: the current LevelManager must also sit in the
// scene of that name, so a manager belonging to another scene does not count as this level.
bool OurLevelLoaded(const std::string& scene) {
    LevelManager* lm = LevelManager::Instance.get();
    if (!lm || GameManager::currentLevelSceneName != scene) return false;
    const Scene* s = lm->gameObject().scene();
    return s && s->name() == scene;
}

// One headless run recorded to `wav`. The level run records from the launch
// (the bed run from when the level has settled) to a few seconds after the
// verdict, and on while the player leaves for the menu and the level unloads;
// the menu run leaves the first level and records the menu once it has settled.
std::string Record(const SceneRegistrar& registrar, const std::string& scene,
                   const std::filesystem::path& data, const std::filesystem::path& wav, bool bed) {
    const bool menu = scene == kMenuName;
    // The fixed seed and the fixed frame step give the mix run and the bed run the same starting
    // conditions. The engine is local, so it is gone before the next call builds another.
    Engine engine(EngineOptions{.dataDir = data, .headless = true, .seed = 1, .logToFile = false});
    ConnectDesktopServices(engine);
    // The player's own way to silence the effects: the settings page applies it on its first frame.
    if (bed) Prefs::SetFloat("SFXVolume", 0);
    GameOptions options;
    // The menu run keeps the default options, because it needs just some level to leave; a level
    // run names its level and lets autoplay follow the tips.
    if (!menu) {
        options.level = GameManager::TagOf(scene);
        options.tap = true;
        options.autoplay = AutoplayMode::Tips;
    }
    registrar(engine, options);
    SceneManager& sm = engine.sceneManager();
    if (sm.GetBuildIndexByName("MainScene") >= 0)
        sm.LoadScene("MainScene");
    else
        sm.LoadScene(0);
    bool capturing = false;
    // Can be called repeatedly: once the capture is on, it returns true without opening the file
    // again. On failure `capturing` stays false, so the callers can return at once with nothing to
    // finish.
    auto start = [&] {
        if (!capturing) capturing = EnableAudioCapture(wav);
        return capturing;
    };
    // The mix must start before the first frame to include the launch. The bed and menu runs start
    // theirs inside the loop.
    if (!menu && !bed && !start()) return "cannot record to " + wav.string();

    // -1 means "not yet" for both: `tail` counts down the frames left after the verdict, and
    // `exitedAt` is the frame on which ExitLevel was called. `loadedFor` counts frames with the
    // wanted level in place.
    int loadedFor = 0, tail = -1, exitedAt = -1;
    std::string problem;
    for (int frame = 0;; ++frame) {
        engine.RunFrame(kFrame);
        // Breaks rather than returns, so the capture is still finished below. The menu run ends
        // well before this limit: about 1200 + 120 + 1200 = 2520 frames at worst.
        if (frame >= kMaxFrames) {
            problem = "no verdict after " + std::to_string(kMaxFrames) + " frames";
            break;
        }
        GameManager* gm = GameManager::Instance.get();
        if (menu) {
            // Any loaded level will do here, whatever its name. Leaving at frame 300, for example,
            // starts the capture at 420 and ends it at 1620, which is 20 s of menu.
            if (exitedAt < 0) {
                if (LevelManager::Instance && gm) {
                    gm->ExitLevel();
                    exitedAt = frame;
                } else if (frame > kLoadFrames) {
                    problem = "no level loaded to leave for the menu";
                    break;
                }
            } else if (frame == exitedAt + kSettleFrames) {
                if (!start()) return "cannot record to " + wav.string();
            } else if (frame >= exitedAt + kSettleFrames + kMenuFrames) {
                break;
            }
            continue;
        }
        // Must come before the check for the loaded level, which would otherwise see the unloading
        // level as missing and never reach the end of the run.
        if (exitedAt >= 0) {
            if (frame >= exitedAt + kSettleFrames) break;
            continue;
        }
        if (!OurLevelLoaded(scene)) {
            // The load limit applies until the level has been seen once; a level that goes away
            // later is left to the overall frame limit.
            if (frame > kLoadFrames && loadedFor == 0) {
                problem = "the level did not load";
                break;
            }
            continue;
        }
        // The counter passes 120 once, so the bed capture is started on a single frame. Even a
        // verdict on the level's first frame leaves room for it, as the exit comes 180 frames
        // after the verdict.
        if (++loadedFor == kSettleFrames && bed && !start()) return "cannot record to " + wav.string();
        // The first state other than Playing is the verdict, won or not. The countdown begins on
        // that same frame: a verdict at frame 2000 leads to ExitLevel at 2180 and the end of the
        // run at 2300.
        if (tail < 0 && gm && gm->GameState() != GameStates::Playing) tail = kTailFrames;
        if (tail >= 0 && tail-- == 0 && gm) {
            // Back to the menu, as the player leaves: the level's sounds stop as it unloads.
            gm->ExitLevel();
            exitedAt = frame;
        }
    }
    // An incomplete file is reported in place of an earlier problem. When no capture was started,
    // the earlier problem is kept, since it explains why nothing was recorded.
    if (capturing && !FinishAudioCapture()) return "the recording " + wav.string() + " is incomplete";
    if (!capturing && problem.empty()) problem = "nothing was recorded";
    return problem;
}

}  // namespace

// Walks the chunks in file order and returns at the first "data" chunk, so "fmt " has to come
// before it. Other chunks are stepped over.
std::optional<WavData> ReadWav(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot open";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes 4 to 7 hold the RIFF size, which is not checked; the real length of the file sets the
    // bounds instead.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path.string() + ": not a RIFF/WAVE file";
        return std::nullopt;
    }
    WavData out;
    int bits = 0;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = U32(chunk + 4);
        const std::size_t body = at + 8;
        // A chunk may claim more bytes than the file holds, as when a recording was cut short.
        // Clamping keeps the reads inside `bytes` and still yields the samples that are there.
        const std::size_t avail = std::min(size, bytes.size() - body);
        // The fields read below end at byte 16 of the chunk body, so a shorter format chunk is
        // skipped like an unknown one. Format 1 is plain PCM.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && avail >= 16) {
            if (U16(chunk + 8) != 1) {
                error = path.string() + ": not PCM";
                return std::nullopt;
            }
            out.channels = static_cast<int>(U16(chunk + 10));
            out.rate = static_cast<int>(U32(chunk + 12));
            bits = static_cast<int>(U16(chunk + 22));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || bits != 16 || out.channels < 1 || out.rate <= 0) {
                error = path.string() + ": only 16-bit PCM after its format chunk is read";
                return std::nullopt;
            }
            // Halving drops an odd last byte. The cast to int16_t restores the sign, so -32768
            // maps to -1 and 32767 to just under 1.
            out.samples.resize(avail / 2);
            for (std::size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] =
                    static_cast<float>(static_cast<std::int16_t>(U16(bytes.data() + body + 2 * i))) /
                    32768.0f;
            // Cuts an incomplete last frame, so that every channel has the same number of samples:
            // 7 stereo samples become 3 frames, or 6 samples.
            out.samples.resize(out.frames() * static_cast<std::size_t>(out.channels));
            return out;
        }
        // RIFF pads chunks to an even length without counting the pad byte: after a 5-byte body
        // the next header starts 6 bytes on.
        at = body + size + (size & 1);
    }
    error = path.string() + ": no audio data";
    return std::nullopt;
}

// Tests each channel separately, then merges the hits of all channels in time order. Prefix sums
// make the energy of any window one subtraction, so the cost does not grow with the window.
std::vector<Click> FindClicks(const WavData& wav, const ClickDetector& d) {
    std::vector<Click> found;
    const std::size_t frames = wav.frames();
    const auto ch = static_cast<std::size_t>(std::max(wav.channels, 1));
    if (frames < 3 || wav.rate <= 0) return found;
    // At 48000 Hz the default settings give a window of 120 frames on either side and a merge
    // distance of 480 frames.
    const auto window = static_cast<std::size_t>(std::max(1.0, d.windowSeconds * wav.rate));
    const auto core = static_cast<std::size_t>(std::max(0, d.core));
    const auto merge = static_cast<std::size_t>(d.mergeSeconds * wav.rate);
    std::vector<double> sum(frames + 1, 0.0);  // prefix sums of squared steps
    std::vector<Click> hits;
    for (std::size_t c = 0; c < ch; ++c) {
        auto step = [&](std::size_t i) {
            return i == 0 ? 0.0f : wav.samples[i * ch + c] - wav.samples[(i - 1) * ch + c];
        };
        // sum[i] holds the squares of steps 0 to i - 1. sum[0] stays 0 and the rest is overwritten
        // for each channel, so one buffer serves them all.
        for (std::size_t i = 0; i < frames; ++i)
            sum[i + 1] = sum[i] + static_cast<double>(step(i)) * step(i);
        auto range = [&](std::size_t from, std::size_t to) { return sum[to] - sum[from]; };  // [from, to)
        // A step is judged against the steps on both sides of it: in the last
        // window of a recording there are too few after it to tell the onset
        // of a sound that goes on (a thud just as the capture stops) from a click.
        const std::size_t judged = frames > window ? frames - window : 0;
        for (std::size_t i = 1; i < judged; ++i) {
            const float jump = std::fabs(step(i));
            if (jump < d.minJump) continue;
            // Stops at 1 because step 0 has no sample before it and is a made-up 0, which would
            // pull the average down.
            const std::size_t lo = i > window ? i - window : 1;
            const std::size_t hi = std::min(frames, i + window + 1);
            // The jump's own energy must stay out of its surroundings, or a click would raise the
            // level it is judged by. With a window of 120 and a core of 2, 241 - 5 = 236 steps
            // remain.
            const std::size_t coreLo = std::max(lo, i > core ? i - core : 1);
            const std::size_t coreHi = std::min(hi, i + core + 1);
            const double energy = range(lo, hi) - range(coreLo, coreHi);
            const std::size_t count = (hi - lo) - (coreHi - coreLo);
            // Subtracting prefix sums can leave a tiny negative number, whose root would be NaN
            // and make the test below fail; hence the clamp. With no steps left to compare, the
            // expected value is 0.
            const auto expected = static_cast<float>(
                count > 0 ? std::sqrt(std::max(0.0, energy) / static_cast<double>(count)) : 0.0);
            // With a ratio of 10 and an expected step of 0.015, a jump of 0.2 passes the bar of
            // 0.15 and one of 0.1 does not. In silence the bar is 0 and minJump alone decides.
            if (jump > d.ratio * expected)
                hits.push_back({static_cast<double>(i) / wav.rate, jump, expected});
        }
    }
    // The hits were gathered channel by channel, while the merge below compares neighbours in
    // time.
    std::sort(hits.begin(), hits.end(), [](const Click& a, const Click& b) { return a.seconds < b.seconds; });
    for (const Click& h : hits) {
        // The distance is taken from the first hit of the group, whose time is kept. At 48000 Hz,
        // hits at frames 0, 300 and 600 give two clicks: 300 joins 0, but 600 is more than 480
        // away from it.
        if (!found.empty() && (h.seconds - found.back().seconds) * wav.rate <= static_cast<double>(merge)) {
            if (h.jump > found.back().jump) {
                found.back().jump = h.jump;
                found.back().expected = h.expected;
            }
            continue;
        }
        found.push_back(h);
    }
    return found;
}

bool FfmpegAvailable() {
    return ::access(kFfmpegPath, X_OK) == 0;
}

std::optional<LoudnessFigures> ParseEbur128Log(const std::string& log) {
    LoudnessFigures f;
    // Each key is searched from the last summary onwards, because the frame lines before it carry
    // similar labels.
    const std::size_t summary = log.rfind("Summary:");
    if (summary == std::string::npos) return std::nullopt;
    // Reads the number after `key` at or after `from`; -inf (silence) reads as very low.
    auto number = [&](const std::string& key, std::size_t from, double& out) {
        const std::size_t at = log.find(key, from);
        if (at == std::string::npos) return false;
        const char* p = log.c_str() + at + key.size();
        while (*p == ' ')
            ++p;
        // Caught before strtod, which would accept it as a real infinity.
        if (std::strncmp(p, "-inf", 4) == 0) {
            out = -100;
            return true;
        }
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) return false;
        out = v;
        return true;
    };
    // The summary's peak value stands under this heading. The search for "Peak:" can start at the
    // heading itself, since its own "peak:" is in lower case.
    const std::size_t truePeak = log.find("True peak:", summary);
    if (!number("I:", summary, f.integrated) || !number("LRA:", summary, f.range) ||
        truePeak == std::string::npos || !number("Peak:", truePeak, f.truePeak))
        return std::nullopt;
    // Frame lines: "... t: 1.2  TARGET:-23 LUFS    M: -20.1 S: ..."
    std::istringstream lines(log.substr(0, summary));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t t = line.find(" t: ");
        // Looks for the label after the time stamp, so a line without both is ignored. The result
        // starts at -70, which is therefore the lowest maximum reported: a reading of -120.7
        // leaves it unchanged.
        const std::size_t m = line.find(" M:", t == std::string::npos ? 0 : t);
        if (t == std::string::npos || m == std::string::npos) continue;
        const double v = std::strtod(line.c_str() + m + 3, nullptr);
        if (std::isfinite(v)) f.maxMomentary = std::max(f.maxMomentary, v);
    }
    return f;
}

std::optional<LoudnessFigures> MeasureLoudness(const std::filesystem::path& wav, std::string& error) {
    if (!FfmpegAvailable()) {
        error = std::string(kFfmpegPath) + " is missing (scripts/setup installs Debian's ffmpeg)";
        return std::nullopt;
    }
    int pipeFds[2];
    // Close-on-exec shuts both pipe ends in ffmpeg; the copy made by dup2 below does not inherit
    // the flag and stays open as its stderr, where ffmpeg writes its log.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("cannot run ffmpeg: ") + std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // "file:" keeps a name that looks like an option or a protocol a plain file.
    std::vector<std::string> words = {kFfmpegPath,
                                      "-nostdin",
                                      "-hide_banner",
                                      "-nostats",
                                      "-v",
                                      "verbose",
                                      "-i",
                                      "file:" + std::filesystem::absolute(wav).string(),
                                      "-filter_complex",
                                      "ebur128=peak=true:framelog=verbose",
                                      "-f",
                                      "null",
                                      "-"};
    // These pointers lead into the strings of `words`, which must stay unchanged until the spawn.
    // The list ends with a null pointer, as exec-style calls require.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns its error number instead of setting errno, so the message below is made from `rc`.
    const int rc = ::posix_spawn(&pid, kFfmpegPath, &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed next, before any reading: while it was open, the read loop
    // would never see the end of the log.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        error = std::string("cannot run ffmpeg: ") + std::strerror(rc);
        return std::nullopt;
    }
    std::string log;
    char buf[65536];
    // The log is drained before waitpid. Waiting first could hang both sides, with ffmpeg blocked
    // on a full pipe and this process waiting for its exit.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n > 0) {
            log.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure too. The message keeps the last 400 bytes of the log,
    // where ffmpeg usually says why it stopped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::size_t from = log.size() > 400 ? log.size() - 400 : 0;
        error = "ffmpeg failed on " + wav.string() + ": " + log.substr(from);
        return std::nullopt;
    }
    auto figures = ParseEbur128Log(log);
    if (!figures) error = "ffmpeg printed no loudness summary for " + wav.string();
    return figures;
}

LoudnessResult MeasureLevelLoudness(const SceneRegistrar& registrar, const std::string& scene,
                                    const std::filesystem::path& keep) {
    LoudnessResult r;
    r.name = scene;
    try {
        ScratchFolder scratch("knot-loudness");
        const std::filesystem::path mixWav = scratch.path() / "mix.wav", bedWav = scratch.path() / "bed.wav";
        // The bed is played even when the first play failed, so both problems are reported
        // together. Separate new data folders keep one run's saved state out of the other.
        for (bool bed : {false, true}) {
            const std::filesystem::path data = scratch.path() / (bed ? "bed" : "mix");
            std::filesystem::create_directory(data);
            std::string problem = Record(registrar, scene, data, bed ? bedWav : mixWav, bed);
            if (!problem.empty()) r.problems.push_back((bed ? "bed play: " : "play: ") + problem);
        }
        if (!r.problems.empty()) return r;
        // A failed copy adds a problem but does not stop the measurement, so a result can be
        // measured and still list problems. A folder that could not be created shows up as a
        // failed copy.
        if (!keep.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(keep, ec);
            for (const auto& [from, to] :
                 {std::pair{mixWav, scene + ".wav"}, std::pair{bedWav, scene + "-bed.wav"}})
                if (!std::filesystem::copy_file(from, keep / to,
                                                std::filesystem::copy_options::overwrite_existing, ec))
                    r.problems.push_back("cannot keep " + (keep / to).string() + ": " + ec.message());
        }
        std::string error;
        // Each step runs only if the one before it succeeded, so `error` describes the first
        // failure, and a value in `bed` proves that `wav` and `mix` have one too.
        auto wav = ReadWav(mixWav, error);
        auto mix = wav ? MeasureLoudness(mixWav, error) : std::nullopt;
        auto bed = mix ? MeasureLoudness(bedWav, error) : std::nullopt;
        if (!bed) {
            r.problems.push_back(error);
            return r;
        }
        r.seconds = static_cast<double>(wav->frames()) / wav->rate;
        r.mix = *mix;
        r.bed = bed->integrated;
        r.clicks = FindClicks(*wav);
        // Set last, so an exception in any earlier step leaves the result marked as not measured.
        r.measured = true;
    } catch (const std::exception& e) {
        r.problems.push_back(std::string("the play stopped: ") + e.what());
    }
    return r;
}

nlohmann::ordered_json LoudnessResult::ToJson() const {
    nlohmann::ordered_json j;
    j["level"] = name;
    j["measured"] = measured;
    // The figures are left out when nothing was measured, because the defaults would read like
    // real values of a very quiet recording.
    if (measured) {
        j["seconds"] = Round1(seconds);
        j["integrated"] = Round1(mix.integrated);
        j["range"] = Round1(mix.range);
        j["truePeak"] = Round1(mix.truePeak);
        j["maxMomentary"] = Round1(mix.maxMomentary);
        j["bed"] = Round1(bed);
        // Created as an array so that a play without clicks is written as [] and not as null.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Click& c : clicks)
            list.push_back({{"seconds", std::round(c.seconds * 1000) / 1000},
                            {"jump", std::round(c.jump * 1e4) / 1e4},
                            {"expected", std::round(c.expected * 1e4) / 1e4}});
        j["clicks"] = list;
    }
    if (!problems.empty()) j["problems"] = problems;
    return j;
}

// Needs just the level's name; other absent keys take the same defaults as the struct's fields, so
// rows that ToJson wrote without figures load again. A value of the wrong type throws inside the
// library and gives no result.
std::optional<LoudnessResult> LoudnessResult::FromJson(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("level") || !j["level"].is_string()) return std::nullopt;
    try {
        LoudnessResult r;
        r.name = j["level"].get<std::string>();
        r.measured = j.value("measured", false);
        r.seconds = j.value("seconds", 0.0);
        r.mix.integrated = j.value("integrated", -70.0);
        r.mix.range = j.value("range", 0.0);
        r.mix.truePeak = j.value("truePeak", -100.0);
        r.mix.maxMomentary = j.value("maxMomentary", -70.0);
        r.bed = j.value("bed", -70.0);
        if (j.contains("clicks"))
            for (const auto& c : j["clicks"])
                r.clicks.push_back(
                    {c.value("seconds", 0.0), c.value("jump", 0.0f), c.value("expected", 0.0f)});
        r.problems = j.value("problems", std::vector<std::string>{});
        return r;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace knot
