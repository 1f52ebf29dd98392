#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/Game.h"
#include "engine/core/Object.h"
#include "engine/platform/Input.h"

namespace knot {

class Engine;
class LevelManager;
class RenderSystem;

// A play as the game received it, so that it can be run again exactly: the
// format is described in docs/replays.md.
inline constexpr int kReplayFormat = 1;

// A level's judgement in a run.
struct ReplayVerdict {
    std::string level;    // the scene name, "12-Name"
    std::string verdict;  // "Win" or "Lose"
    std::int64_t frame = 0;
    bool operator==(const ReplayVerdict& o) const { return level == o.level && verdict == o.verdict; }
};

struct ReplayHeader {
    int format = kReplayFormat;
    std::string version;  // of the build that recorded it
    std::string content;  // ContentHash of its content folder
    std::uint64_t seed = 0;
    std::string level;    // --level of the run, if any
    bool tap = false;     // --tap of the run
    bool window = false;  // recorded in a window (else headless)
    // The data folder's files when the run started (saves, settings), so a
    // replay starts from the same progress; by name, their bytes.
    std::map<std::string, std::string> data;
};

// One step of the run's loop, in order.
struct ReplayStep {
    enum class Kind { Frame, Pause, Resume, Background };
    Kind kind = Kind::Frame;
    double seconds = 0;              // Frame: its real time step; Background: real time that passed paused
    std::vector<InputEvent> events;  // Frame: what the input source gave
    std::optional<std::pair<int, int>> size;  // Frame: the drawable size, when it changed before it
};

struct Replay {
    std::filesystem::path file;
    ReplayHeader header;
    std::vector<ReplayStep> steps;
    std::vector<ReplayVerdict> verdicts;  // as recorded
    std::string bodies;                   // BodiesDigest at the end, when the recording ended cleanly
    bool ended = false;                   // false: the run stopped mid-way (a crash)
};

// Reads a replay; none, with `error` naming the file, the line and the problem, when it is damaged.
std::optional<Replay> ReadReplay(const std::filesystem::path& file, std::string& error);

// Warnings for a replay made with other content or another build: it plays anyway.
std::vector<std::string> ReplayWarnings(const Replay& replay, const std::filesystem::path& contentDir);

// A hash of every file under the content folder (names and bytes), as 16 hex digits.
std::string ContentHash(const std::filesystem::path& contentDir);
// A hash of every body's position, rotation and velocity, bit for bit, in the order they were made.
std::string BodiesDigest();

// Watches the level verdicts of a run, one per level play.
class VerdictWatch {
  public:
    // After each frame; the verdict that came in it, if one did.
    std::optional<ReplayVerdict> AfterFrame(std::int64_t frame);

  private:
    Ref<LevelManager> judged_;
};

// Writes a run's steps as they happen, a line each, flushed, so that a run
// that crashes leaves its recording up to the crash.
class ReplayRecorder : public InputTap {
  public:
    ~ReplayRecorder() override;
    // Starts the file (replacing it) with the header; taps the input from here on.
    bool Open(const std::filesystem::path& file, const ReplayHeader& header, std::string& error);
    bool isOpen() const { return out_.is_open(); }
    // One frame of the run: the engine runs it here.
    void RunFrame(Engine& engine, double realDt);
    void Paused(bool paused);
    void Background(double seconds);
    // Ends the file with the final digest of the bodies.
    void Close(const Engine& engine);

    void Polled(const std::vector<InputEvent>& events) override;
    const std::vector<ReplayVerdict>& verdicts() const { return verdicts_; }

  private:
    void Line(const std::string& text);
    std::filesystem::path file_;
    std::ofstream out_;
    std::vector<InputEvent> frame_;
    std::pair<int, int> size_{0, 0};
    VerdictWatch watch_;
    std::vector<ReplayVerdict> verdicts_;
};

// Feeds a replay's steps to an engine, one loop step at a time.
class ReplayPlayer : public InputSource {
  public:
    explicit ReplayPlayer(const Replay& replay) : replay_(replay) {}
    // Runs the next step; false once every step has run.
    bool Step(Engine& engine);
    void Poll(std::vector<InputEvent>& out) override;
    bool done() const { return next_ >= replay_.steps.size(); }
    const std::vector<ReplayVerdict>& verdicts() const { return verdicts_; }

  private:
    const Replay& replay_;
    std::size_t next_ = 0;
    std::vector<InputEvent> frame_;
    VerdictWatch watch_;
    std::vector<ReplayVerdict> verdicts_;
};

// The options a replay's run starts with: its seed and its data (in
// `dataDir`, which it fills), its --level and --tap; no autoplay (its
// strokes are in the recording).
GameOptions ReplayGameOptions(const Replay& replay);
bool WriteReplayData(const Replay& replay, const std::filesystem::path& dataDir, std::string& error);
// The data folder's files for a header: small files only, no log and no replays.
std::map<std::string, std::string> SnapshotData(const std::filesystem::path& dataDir);

// Fills an engine's build list for a run with these options (RegisterGameScenes, or levels from a test).
using GameRegistrar = std::function<void(Engine&, const GameOptions&)>;

// Starts a fresh engine the way the game does (its font, renderer, services
// and scenes, from the first in the build list), so that a recording and its
// replay start alike; the renderer, for a caller that draws. Throws when the font is missing.
RenderSystem& StartGame(Engine& engine, const GameRegistrar& registrar, const GameOptions& options);

struct ReplayOutcome {
    std::vector<ReplayVerdict> verdicts;
    std::string bodies;  // BodiesDigest at the end
    std::int64_t frames = 0;
    std::vector<std::string> warnings;  // other content, another version, a recording cut short
    std::string error;                  // why it could not be played
};

// Plays a replay headless in a fresh engine with its own scratch data folder
// holding the recorded data; `atEnd` sees the engine after the last step.
ReplayOutcome PlayReplay(const Replay& replay, const GameRegistrar& registrar,
                         const std::filesystem::path& contentDir,
                         const std::function<void(Engine&)>& atEnd = {});

}  // namespace knot
