#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/Game.h"
#include "flow/FlowTypes.h"

namespace knot {

class Engine;

// Fills a fresh engine's build list for a run with these options; the game's
// own is RegisterGameScenes, tests bring levels built in code.
using SceneRegistrar = std::function<void(Engine&, const GameOptions&)>;

struct LevelCheckLimits {
    double idleLoseSeconds = 30;  // game time after normal time returns by which an idle play must be lost
    double judgeSeconds = 60;     // game time after normal time returns by which any play must be judged
    int loadFrames = 600;         // frames the launch and the jump to the level may take
    int framesPerPlay = 6000;     // frames of 1/60 s one play may run in all
    std::uint64_t seed = 1;
    bool services = true;  // the desktop adverts and analytics, as in the game
    // Called with the play's engine once its scenes are registered, before
    // the first loads, and again when the play is over (a profile watches).
    std::function<void(Engine&)> onStart, onEnd;
};

// One headless play of a level, started the way a player starts it.
struct LevelPlay {
    bool passed = false;
    bool loaded = false;
    std::optional<GameStates> verdict;  // Win or Lose; none when the level was never judged
    // Game time from the start of the drawing phase to the verdict (or to the end of the play).
    double gameSeconds = 0;
    double totalGameSeconds = 0;  // game time the whole run simulated
    int frames = 0;
    std::vector<std::string> problems;  // why it did not pass
    std::vector<std::string> errors;    // errors the game logged meanwhile (the first few)
};

struct LevelCheckResult {
    std::string level;  // the scene name, "12-Name"
    LevelPlay tips;     // the tip ropes drawn: must be won
    LevelPlay idle;     // no rope drawn, normal time at once: must be lost in time

    bool passed() const { return tips.passed && idle.passed; }
    // One line of `knot-levels check --json`, its fields in a reader's order.
    nlohmann::ordered_json ToJson() const;
    // Reads a line written by ToJson; none when it is not one.
    static std::optional<LevelCheckResult> FromJson(const nlohmann::json& j);
};

// The level scenes of the build list ("<tag>-<name>"), in build order.
std::vector<std::string> LevelSceneNames(const SceneRegistrar& registrar);

// Plays the level scene `sceneName` once in a fresh headless engine with its
// own temporary data folder: the launch, `--level` to its tag, the tap where
// it waits for one, and then the autoplay `mode`.
LevelPlay PlayLevel(const SceneRegistrar& registrar, const std::string& sceneName, AutoplayMode mode,
                    const LevelCheckLimits& limits = {});

// Both plays of one level: the tips must win it, idling must lose it.
LevelCheckResult CheckLevel(const SceneRegistrar& registrar, const std::string& sceneName,
                            const LevelCheckLimits& limits = {});

// A result for a level that could not be checked at all (its run crashed, say).
LevelCheckResult FailedCheck(const std::string& sceneName, const std::string& problem);

}  // namespace knot
