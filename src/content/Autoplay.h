#pragma once
#include <string>
#include <vector>

#include "content/Game.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/platform/Input.h"

namespace knot {

class LevelManager;

// Plays each level once its drawing phase begins: with `Tips` it draws the
// level's tip ropes through the pointer, as a player would (press on the
// start knob, drag over a few frames, release on the end knob), one rope
// after another; with `Idle` it draws nothing and switches the level to
// normal time. It lives in the main scene and plays every level loaded.
class Autoplay : public Component {
  public:
    static inline Ref<Autoplay> Instance;

    AutoplayMode mode = AutoplayMode::Tips;
    int dragFrames = 6;     // frames between the press and the release
    int triesPerRope = 3;   // strokes per rope before it counts as failed
    int settleFrames = 30;  // frames of rest after a stroke that made no rope

    // The play of the current level, for tools and tests.
    Ref<LevelManager> level;            // the level being played; none before the first drawing phase
    int ropesDrawn = 0;                 // tip ropes made so far in this play
    bool finished = false;              // nothing more to do in this play
    std::vector<std::string> problems;  // why a rope could not be drawn, one line each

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

    void Begin(LevelManager& lm);
    Sequence drawTips(Ref<LevelManager> lm);
    void Install();
    void Uninstall();
    void Problem(std::string line);
    void Press(Vec2 screen);
    void Move(Vec2 screen);
    void Release(Vec2 screen);

    StrokeInput input_;
};

// Adds an Autoplay to the scene being built when the options ask for one.
void AddAutoplay(const GameOptions& options);

}  // namespace knot
