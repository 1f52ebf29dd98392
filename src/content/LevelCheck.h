#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/Autoplay.h"
#include "content/Game.h"
#include "flow/FlowTypes.h"

namespace knot {

class Engine;

// Fills a fresh engine's build list for a run with these options; the game's
// own is RegisterGameScenes, tests bring levels built in code.
using SceneRegistrar = std::function<void(Engine&, const GameOptions&)>;

// Moments of a play that a watcher may look at, in the play's engine.
enum class PlayMoment {
    DrawingBegan,  // the autoplay took the level on: the first frame of its drawing phase
    Ended,         // the play is over (judged, or stopped), its last frame still standing
};

struct LevelCheckLimits {
    double idleLoseSeconds = 30;  // game time after normal time returns by which an idle play must be lost
    double judgeSeconds = 60;     // game time after normal time returns by which any play must be judged
    int loadFrames = 600;         // frames the launch and the jump to the level may take
    int framesPerPlay = 6000;     // frames of 1/60 s one play may run in all
    std::uint64_t seed = 1;
    bool services = true;                      // the desktop adverts and analytics, as in the game
    std::function<void(PlayMoment)> onMoment;  // called at each moment, when set (`knot-levels sheet`)
    // Called with the play's engine once its scenes are registered, before
    // the first loads, and again when the play is over (a profile watches).
    std::function<void(Engine&)> onStart, onEnd;
};

// One headless play of a level, started the way a player starts it.
struct LevelPlay {
    bool passed = false;
    bool loaded = false;
    std::optional<GameStates> verdict;  // Win or Lose; none when the level was never judged
    bool allDrawn = false;              // the autoplay drew every rope it meant to, as it was named
    bool autoplayFine = false;          // the autoplay met no trouble with what it was given
    int cutsMade = 0;                   // swipes that cut their rope
    // Game time from the start of the drawing phase to the verdict (or to the end of the play).
    double gameSeconds = 0;
    double totalGameSeconds = 0;  // game time the whole run simulated
    int frames = 0;
    std::vector<std::string> problems;  // why it did not pass
    std::vector<std::string> errors;    // errors the game logged meanwhile (the first few)
};

struct LevelCheckResult {
    std::string level;              // the scene name, "12-Name"
    LevelPlay tips;                 // the tip ropes drawn: must be won
    LevelPlay idle;                 // no rope drawn, normal time at once: must be lost in time
    std::vector<LevelPlay> jitter;  // the tip ropes again, pressed anywhere on the knobs: each must be won

    bool jitterPassed() const;
    bool passed() const { return tips.passed && idle.passed && jitterPassed(); }
    // One line of `knot-levels check --json`, its fields in a reader's order.
    nlohmann::ordered_json ToJson() const;
    // Reads a line written by ToJson; none when it is not one.
    static std::optional<LevelCheckResult> FromJson(const nlohmann::json& j);
};

// The level scenes of the build list ("<tag>-<name>"), in build order.
std::vector<std::string> LevelSceneNames(const SceneRegistrar& registrar);

// What one play's autoplay does (see GameOptions).
struct PlayPlan {
    AutoplayMode mode = AutoplayMode::Tips;
    std::vector<std::string> ropes;       // for Ropes: "A-B" each
    std::vector<AutoplayCut> cuts;        // for Ropes and Idle: swipes across ready-made ropes after them
    std::optional<std::uint64_t> jitter;  // a seed: presses anywhere on the knobs, pauses between ropes
};

// Plays the level scene `sceneName` once in a fresh headless engine with its
// own temporary data folder: the launch, `--level` to its tag, the tap where
// it waits for one, and then the autoplay. A play of ropes passes when it is
// won with every rope drawn as it was named.
LevelPlay PlayLevel(const SceneRegistrar& registrar, const std::string& sceneName, const PlayPlan& plan,
                    const LevelCheckLimits& limits = {});
inline LevelPlay PlayLevel(const SceneRegistrar& registrar, const std::string& sceneName, AutoplayMode mode,
                           const LevelCheckLimits& limits = {}) {
    return PlayLevel(registrar, sceneName, PlayPlan{.mode = mode}, limits);
}

// The knobs a press can start from once the level's drawing phase has begun,
// found in a play of its own; `play` says whether that play got there.
struct LevelSurvey {
    LevelPlay play;
    KnobSurvey knobs;
};
LevelSurvey SurveyLevel(const SceneRegistrar& registrar, const std::string& sceneName,
                        const LevelCheckLimits& limits = {});

// The jitter seed of the `index`th robustness play of a check whose jitter is seeded `seed`.
std::uint64_t JitterSeed(std::uint64_t seed, int index);

// The plays of one level: the tips must win it, idling must lose it, and
// each of `jitterPlays` plays of the tips with jitter must win it too.
LevelCheckResult CheckLevel(const SceneRegistrar& registrar, const std::string& sceneName,
                            const LevelCheckLimits& limits = {}, int jitterPlays = 0,
                            std::uint64_t jitterSeed = 1);

// A result for a level that could not be checked at all (its run crashed, say).
LevelCheckResult FailedCheck(const std::string& sceneName, const std::string& problem);

}  // namespace knot
