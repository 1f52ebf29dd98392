#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/LevelCheck.h"
#include "engine/core/Math.h"
#include "engine/platform/Input.h"

namespace knot {

// One frame of a careless player's input.
struct MonkeyFrame {
    std::vector<InputEvent> events;
    // Before this frame the game goes to the background for this long (a call, the home button).
    std::optional<double> backgroundSeconds;
};

// A seeded random player: presses on knobs and beside them, drags between
// knobs and into empty space, releases on the interface, swipes, taps
// whatever control is on the screen (reset, tips, back, the pages' buttons),
// the back key, and pauses. It looks at the scene as it stands when it
// starts a gesture and plays the gesture out over the following frames;
// every point it touches is on the screen. The same seed over the same
// scenes gives the same input.
class MonkeyPlayer {
  public:
    explicit MonkeyPlayer(std::uint64_t seed);

    // The input for the frame about to run.
    MonkeyFrame Next();

    // Gestures begun so far, by kind, for the report.
    const std::map<std::string, int>& gestures() const { return gestures_; }

  private:
    struct Target {
        Vec2 at;
        float radius = 0;  // screen pixels a press may land off the centre and still be on it
    };
    void Plan();
    std::vector<Target> Knobs() const;
    std::vector<Target> Controls() const;
    std::optional<Vec2> RopePoint(Vec2& across);
    void Stroke(Vec2 from, Vec2 to, int frames, bool touch);
    void Idle(int frames);
    Vec2 Inside(Vec2 p) const;
    Vec2 Anywhere();
    Vec2 Near(const Target& t, float minShare, float maxShare);
    int Between(int lo, int hi);
    double Uniform();

    std::mt19937_64 random_;
    std::deque<MonkeyFrame> planned_;
    std::map<std::string, int> gestures_;
};

struct MonkeyLimits {
    double seconds = 30;       // game frames (of 1/60 s) the monkey plays, from the level's first load
    double stuckSeconds = 20;  // ropes spent or level lost: a stretch with no verdict, reset or page change
    int loadFrames = 600;      // frames the launch and the jump to the level may take
    bool services = true;      // the desktop adverts and analytics, as in the game
    std::function<void(const MonkeyFrame&)> onFrame;  // hears each frame's input before it runs, when set
};

// What became of one monkey play of a level.
struct MonkeyResult {
    std::string level;  // the scene name, "12-Name"
    std::uint64_t seed = 0;
    double seconds = 0;  // the budget asked for
    bool passed = false;
    int frames = 0;  // game frames run, the launch included
    int wins = 0, losses = 0, levelStarts = 0;
    int returns = 0;  // times it was taken back to the level from the menus
    std::map<std::string, int> gestures;
    std::vector<std::string> problems;  // why it failed
    std::vector<std::string> errors;    // errors logged that no allow-list entry excuses (the first few)

    // One line of `knot-levels monkey --json`.
    nlohmann::ordered_json ToJson() const;
    static std::optional<MonkeyResult> FromJson(const nlohmann::json& j);
};

// An error the game logs on purpose: the designed answer to bad input, not a fault.
struct AllowedError {
    const char* part;  // a part of the logged line
    const char* why;
};
const std::vector<AllowedError>& MonkeyAllowedErrors();

// Plays the level scene once in a fresh headless engine and data folder,
// launched as `--level TAG --tap` launches it, with a MonkeyPlayer seeded
// `seed` at the controls. It fails on a body whose position or velocity
// is not finite, on an error logged that the allow-list does not excuse,
// when the level does not load, or when it is stuck: the ropes spent (or the
// level lost), yet no verdict, reset or page change for `stuckSeconds`. A crash or a hang is
// for the caller to see (run it in a child process).
MonkeyResult PlayMonkey(const SceneRegistrar& registrar, const std::string& sceneName, std::uint64_t seed,
                        const MonkeyLimits& limits = {});

}  // namespace knot
