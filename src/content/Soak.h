#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/LevelCheck.h"
#include "content/Monkey.h"
#include "engine/platform/Input.h"

namespace knot {

class Engine;
class Scene;

// What a long run keeps alive, read between frames.
struct Census {
    long residentKb = 0;  // the process's resident memory
    long heapKb = 0;      // of it, what the allocator has handed out and not had back
    long objects = 0;     // game objects and their components in the loaded scenes
    int bodies = 0;       // Box2D bodies
    int joints = 0;       // Box2D joints
    int emitters = 0;     // audio sources, in every loaded scene
    int voices = 0;       // sounds playing

    // What must come back to the same value at each start of a level.
    bool SameCounts(const Census& o) const {
        return objects == o.objects && bodies == o.bodies && joints == o.joints && emitters == o.emitters;
    }
    std::string Counts() const;
};
// With `leaving`, the objects of that scene, and the bodies and joints of its
// bodies, are left out.
Census TakeCensus(Engine& engine, const Scene* leaving = nullptr);

struct SoakOptions {
    std::uint64_t seed = 1;
    double warmupMinutes = 5;  // of the run, before memory and counts are held to their limits
    double maxGrowthMbPerHour = 1;
    // Game seconds a monkey play lasts before the soak moves on (from, to).
    double monkeyMinSeconds = 6, monkeyMaxSeconds = 15;
    bool services = true;
};

// One long play through the real menus, in one engine: each level of the
// build in turn, lost first (drawn nothing, or played by the monkey) and
// then won with its tip ropes; out of a win by the next button, retry or
// the menu, and from the menu to the level list, the missions, the shop and
// the settings and back, all by taps on the controls and the back key. It
// takes a census at each level start: after the warm-up the counts of a
// level's start must match its first start's.
class Soak {
  public:
    Soak(const SceneRegistrar& registrar, const SoakOptions& options, const std::filesystem::path& dataDir);
    ~Soak();
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    // Runs one frame and plays on from what it shows.
    void Frame();

    // Past the warm-up: the counts are compared from now on.
    void EndWarmup();
    bool warm() const { return warm_; }

    Engine& engine() { return *engine_; }
    std::int64_t frames() const { return frames_; }
    int levelStarts() const { return levelStarts_; }
    int wins() const { return wins_; }
    int losses() const { return losses_; }
    const std::string& currentLevel() const { return currentLevel_; }

    struct Start {
        std::string level;
        std::int64_t frame = 0;
        Census census;
    };
    // The last 256 starts: a long run must not grow by its own records.
    const std::deque<Start>& starts() const { return starts_; }
    // Faults seen: counts off at a level start, an error logged, a body not finite, a level stuck.
    // The first 50 are kept; problemCount() counts them all.
    const std::vector<std::string>& problems() const { return problems_; }
    int problemCount() const { return problemCount_; }

  private:
    enum class Play { Idle, Monkey, Tips };
    void InLevel();
    void InMenu();
    bool Tap(const std::string& name);
    void Back();
    void Wait(int frames) { busyUntil_ = frames_ + frames; }
    void Problem(std::string line);
    double Uniform();

    std::unique_ptr<Engine> engine_;
    ScriptedInput input_;
    std::mt19937_64 random_;
    SoakOptions options_;
    std::vector<std::string> levels_;  // the level scenes, in build order
    std::size_t next_ = 0;             // the level the menu opens next
    std::map<std::string, int> startsOf_;
    std::map<std::string, Census> firstWarm_;
    std::deque<Start> starts_;
    std::vector<std::string> problems_;
    std::unique_ptr<MonkeyPlayer> monkey_;
    int sink_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t busyUntil_ = 0;
    std::int64_t levelSince_ = 0;   // the frame the current level's play began
    std::int64_t stateSince_ = 0;   // the frame the game state last changed
    std::int64_t monkeyUntil_ = 0;  // the frame the monkey lets go
    std::int64_t menuSince_ = -1;   // the frame the menu was last seen with nothing under way
    int menuVisits_ = 0;
    int levelStarts_ = 0, wins_ = 0, losses_ = 0;
    int plays_ = 0;
    int problemCount_ = 0;
    Play play_ = Play::Tips;
    bool warm_ = false;
    bool startTaken_ = false;
    std::optional<int> lastState_;
    std::string currentLevel_;
    const void* seenLevel_ = nullptr;
    int winExits_ = 0;
};

}  // namespace knot
