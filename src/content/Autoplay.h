#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/Game.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/platform/Input.h"
#include "rope/TipCutInfo.h"

namespace knot {

class Connectable;
class LevelManager;

// What a press can start from once a level's drawing phase has begun (and
// any introduction has given its knobs back), by the ids of the level file.
struct KnobSurvey {
    std::vector<std::string> knobs;  // a press on its centre starts a rope from it
    struct Out {
        std::string id, why;
    };
    std::vector<Out> out;               // knobs of the level a press cannot start from, and why
    int ropes = 0;                      // the allowance left when drawing began
    std::vector<std::string> tips;      // the tip ropes, "A-B" each
    int tipCuts = 0;                    // the tip's cuts of ready-made ropes
    std::vector<std::string> cutRopes;  // the ready-made ropes a swipe may cut, by id (else place)
};

// Plays each level once its drawing phase begins: with `Tips` it draws the
// level's tip ropes through the pointer, as a player would (press on the
// start knob, drag over a few frames, release on the end knob), one rope
// after another, and then, in normal time, swipes across the ready-made
// ropes of the tip's cuts; with `Ropes` the ropes it is given, the same way; with
// `Idle` it draws nothing and switches the level to normal time; with
// `Survey` it only lists the knobs. It lives in the main scene and plays
// every level loaded.
class Autoplay : public Component {
  public:
    static inline Ref<Autoplay> Instance;

    AutoplayMode mode = AutoplayMode::Tips;
    std::vector<std::string> ropes;  // for Ropes: "A-B" each, knob ids of the level file
    // For Ropes and Idle: swipes across ready-made ropes once the ropes are
    // drawn, each at its own time of normal time, as the tip cuts are swiped.
    std::vector<AutoplayCut> cuts;
    // A seed: presses and releases land anywhere in the knob's touch circle,
    // with pauses between ropes, and a stroke that misses fails the rope.
    std::optional<std::uint64_t> jitter;
    double maxPauseSeconds = 0.5;  // with jitter: the longest pause between ropes (real time)
    int dragFrames = 6;            // frames between the press and the release
    int triesPerRope = 3;          // strokes per rope before it counts as failed (1 with jitter)
    int settleFrames = 30;         // frames of rest after a stroke that made no rope
    float swipeHalfLength = 0.6f;  // a cut's swipe starts and ends this far beside the rope (world units)
    // With jitter: how far along the rope a swipe may land from the tip's
    // point (world units), and how much earlier or later it may come (game seconds).
    float cutAlongJitter = 0.25f;
    double cutTimeJitter = 0.2;
    int cutsMade = 0;  // swipes (the tip's or the chosen) that cut their rope in this play

    // The play of the current level, for tools and tests.
    Ref<LevelManager> level;            // the level being played; none before the first drawing phase
    int ropesDrawn = 0;                 // ropes made so far in this play, as they were meant
    bool finished = false;              // nothing more to do in this play
    bool ropesFinished = false;         // done with the ropes; chosen cuts may still be coming
    std::vector<std::string> problems;  // why a rope could not be drawn, one line each
    KnobSurvey survey;                  // with Survey, once finished

    // Where each stroke pressed and released, in world units, with the
    // touch circle of the knob it aimed at (as it was at that moment).
    struct Stroke {
        Vec2 press, pressCentre;
        float pressRadius = 0;
        Vec2 release, releaseCentre;
        float releaseRadius = 0;
    };
    std::vector<Stroke> strokes;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // Forwards the window's events (or none, headless) and adds the strokes;
    // while a stroke is held the real pointer is ignored, so a resting mouse
    // cannot pull the rope elsewhere.
    class StrokeInput : public InputSource {
      public:
        void Poll(std::vector<InputEvent>& out) override;
        InputSource* next = nullptr;
        ScriptedInput script;
        bool holding = false;
    };
    struct Planned {
        Ref<Connectable> start, end;
        std::string what;  // how problems name it
    };

    void Begin(LevelManager& lm);
    std::vector<Planned> Plan(LevelManager& lm);
    Sequence drawRopes(Ref<LevelManager> lm, std::vector<Planned> plan);
    struct PlannedCut {
        TipCutInfo cut;
        std::string what;  // how problems name it
    };
    // `chosen`: the cuts were given, not the tip's; a rope already gone is then no fault.
    Sequence cutRopes(Ref<LevelManager> lm, std::vector<PlannedCut> plan, bool chosen);
    Sequence chosenCuts(Ref<LevelManager> lm);
    Sequence surveyKnobs(Ref<LevelManager> lm);
    void Install();
    void Uninstall();
    void Problem(std::string line, bool error = false);
    void Press(Vec2 screen);
    void Move(Vec2 screen);
    void Release(Vec2 screen);
    // Where to press (or release, for a rope from `from`) relative to the
    // knob's position: a random point of its touch circle that picks it; none without jitter.
    Vec2 Aim(const Connectable& knob, const Connectable* from);
    double Uniform();

    StrokeInput input_;
    std::mt19937_64 random_;
};

// Adds an Autoplay to the scene being built when the options ask for one.
void AddAutoplay(const GameOptions& options);

}  // namespace knot
