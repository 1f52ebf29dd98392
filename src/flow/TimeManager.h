#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "flow/FlowTypes.h"

namespace knot {

// Owns the game's time scale: a base time, slides towards a target counted
// in physics steps, and a pull-back to the base when nothing else slides. The
// physics step follows the time scale, so physics runs 50 steps per real
// second at any scale and slides last the same real time at any scale.
class TimeManager : public Component {
  public:
    static inline float normalTimeScale = 1;
    static inline float slowTimeScale = 0.017f;
    static inline float superSlowTimeScale = 0.005f;
    static inline float almostFreezeTimeScale = 0.0001f;
    static inline float slowATimeScale = 0.3f;

    static inline Ref<TimeManager> Instance;
    // The project's physics step at time scale 1, captured once per run.
    static inline float originalFixedTimeStep = -1;

    float baseTimeScaleValue = 1;
    TimeTypes baseTimeScaleType = TimeTypes::Normal;
    bool autoLerpToBase = true;
    float lerpDurationToBasetime = 0.5f;
    SequenceHandle lerptimeCo;

    static float ScaleOf(TimeTypes tt);

    void Awake() override;
    void FixedUpdate() override;

    // `lerpDurationToBasetime_` of -1 keeps the current pull-back length.
    void SetBaseTime(TimeTypes tt, float lerpDurationToBasetime_ = -1, bool imediateChange = false);
    // Slides the time scale to `newtimeScale` over `lerpDuration` seconds of
    // physics steps, then holds it for `waitAtTheEndUnscaled` real seconds.
    void LerpTime(float newtimeScale, float lerpDuration, float waitAtTheEndUnscaled);
    TimeTypes GetBaseTimeScaleType() const { return baseTimeScaleType; }
    float GetBaseTimeScaleValue() const { return baseTimeScaleValue; }
    // Sets the time scale at the end of the current frame, after rendering.
    void SetTimetoLasttimescale(float lasttimescale);
    bool IsSliding() const { return static_cast<bool>(lerptimeCo); }

    void setTimeScale(float timescale);

  private:
    Sequence Slide(float newtimeScale, float lerpDuration, float waitAtTheEndUnscaled);
    void StopSlide();
};

// One slide a level scene asks for, after a delay or once every rope is drawn.
struct LerpInfo {
    bool Active = false;
    bool AlreadyHappend = false;
    float TimeScale = 0.2f;
    float Duration = 0.25f;
    float WaitAfter = 2.5f;
    float DelayedStartUnscaled = 0;
    float DelayedStartScaled = 0;
};

class SlowMotionStuff : public Component {
  public:
    int physicFrameCount = 0;
    LerpInfo lerpAfterAllRopeConnect;
    LerpInfo lerpAfterDelay;
    // Clock readings are kept as doubles: late in a long session a float of
    // the game time is coarser than a frame of slow motion.
    double startUnscaled = 0;
    double startScaled = 0;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    bool DelaysPassed(const LerpInfo& info) const;
    static void Fire(LerpInfo& info);
};

// Actions a level scene fires after delays of game time and unscaled time.
struct DelayedEvents {
    float DelayScaledTime = 0;
    float DelayUnScaledTime = 0;
    EventList<> Action_;
    bool Happend = false;
};

class DelayedAction : public Component {
  public:
    std::vector<DelayedEvents> delayedActions;
    double starttime = 0;  // doubles, as the clocks are (see SlowMotionStuff)
    double starttimeunscaled = 0;

    void Start() override;
    void Update() override;
};

}  // namespace knot
