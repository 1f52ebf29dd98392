/*
 * Drives the engine's time scale and physics step, and fires slow motion and events after delays.
 * LerpTime starts a Slide sequence whose handle, lerptimeCo, marks a slide as running; while it is
 * empty, FixedUpdate may start a slide back to the base. SlowMotionStuff requests its slides
 * through TimeManager::Instance, while DelayedAction only watches the clocks. Awake has to run
 * before setTimeScale is used, because it captures the step that everything is scaled from.
 */
#include "flow/TimeManager.h"

#include <algorithm>

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "flow/LevelManager.h"
#include "rope/RopeManager.h"

namespace knot {
namespace {
// Restores the -1 that Awake reads as not captured yet.
StaticReset resetStep([] { TimeManager::originalFixedTimeStep = -1; });
}  // namespace

const char* ToString(GameStates s) {
    switch (s) {
        case GameStates::Playing:
            return "Playing";
        case GameStates::Win:
            return "Win";
        case GameStates::Lose:
            return "Lose";
    }
    return "?";
}

const char* ToString(LevelStates s) {
    switch (s) {
        case LevelStates::StartingScene:
            return "StartingScene";
        case LevelStates::PlayingSuperSlowTime:
            return "PlayingSuperSlowTime";
        case LevelStates::PlayingNormalTime:
            return "PlayingNormalTime";
    }
    return "?";
}

float TimeManager::ScaleOf(TimeTypes tt) {
    switch (tt) {
        case TimeTypes::Normal:
            return normalTimeScale;
        case TimeTypes::SuperSlow:
            return superSlowTimeScale;
        case TimeTypes::Slow:
            return slowTimeScale;
        case TimeTypes::AlmostFreeze:
            return almostFreezeTimeScale;
        case TimeTypes::SlowA:
            return slowATimeScale;
        default:
            return 0;
    }
}

void TimeManager::Awake() {
    Instance = this;
    // setTimeScale overwrites fixedDeltaTime, so a later Awake must not capture it again: at scale
    // 0.3 it would take an already shortened step for the original.
    if (originalFixedTimeStep == -1) originalFixedTimeStep = static_cast<float>(Time::fixedDeltaTime);
    setTimeScale(1);
    // Takes effect at once, so Awake ends at the SlowA scale, not at the 1 set just before.
    SetBaseTime(TimeTypes::SlowA, -1, true);
}

void TimeManager::setTimeScale(float timescale) {
    Time::timeScale = std::max(0.0f, timescale);
    // With an original step of 0.02, scale 0.3 gives a step of 0.006. A scale of 0 keeps the full
    // step, as a zero step would not advance anything.
    Time::fixedDeltaTime = timescale == 0 ? originalFixedTimeStep : Time::timeScale * originalFixedTimeStep;
}

void TimeManager::SetBaseTime(TimeTypes tt, float lerpDurationToBasetime_, bool imediateChange) {
    baseTimeScaleType = tt;
    baseTimeScaleValue = ScaleOf(tt);
    if (lerpDurationToBasetime_ != -1) lerpDurationToBasetime = lerpDurationToBasetime_;
    // Without an immediate change only the target moves, and FixedUpdate starts the slide to it
    // later. With one, a running slide must stop first or its next step would overwrite the new
    // scale.
    if (imediateChange) {
        StopSlide();
        setTimeScale(baseTimeScaleValue);
    }
}

void TimeManager::StopSlide() {
    if (lerptimeCo) StopSequence(lerptimeCo);
    lerptimeCo = {};
}

void TimeManager::LerpTime(float newtimeScale, float lerpDuration, float waitAtTheEndUnscaled) {
    StopSlide();
    lerptimeCo = StartSequence(Slide(newtimeScale, lerpDuration, waitAtTheEndUnscaled));
}

// Starts from the current scale, so a slide that interrupts another carries on without a jump. A
// duration of 0.5 gives n = 25: the first pass covers 1/25 of the way, and the extra 26th is
// clamped to the target. A duration of 0 goes there in one pass.
Sequence TimeManager::Slide(float newtimeScale, float lerpDuration, float waitAtTheEndUnscaled) {
    const int n = static_cast<int>(lerpDuration * 50);
    const float s = static_cast<float>(Time::timeScale);
    for (int k = 0; k <= n;) {
        ++k;
        float fraction = n == 0 ? 1.0f : std::min(1.0f, static_cast<float>(k) / static_cast<float>(n));
        setTimeScale(s + (newtimeScale - s) * fraction);
        co_await WaitForFixedStep{};
    }
    setTimeScale(newtimeScale);
    // The handle stays set during this hold, which keeps the pull-back in FixedUpdate from
    // starting.
    co_await WaitForSecondsRealtime(waitAtTheEndUnscaled);
    co_await NextFrame{};
    lerptimeCo = {};
    co_await NextFrame{};
}

void TimeManager::FixedUpdate() {
    // The exact comparison settles because Slide finishes by assigning the target itself, not a
    // computed neighbour.
    if (!lerptimeCo && autoLerpToBase && static_cast<float>(Time::timeScale) != baseTimeScaleValue)
        LerpTime(baseTimeScaleValue, lerpDurationToBasetime, 0);
}

void TimeManager::SetTimetoLasttimescale(float lasttimescale) {
    // The lambda captures nothing: it is gone before the sequence resumes, whereas parameters are
    // kept in the coroutine's own frame.
    StartSequence([](TimeManager* self, float value) -> Sequence {
        co_await WaitForEndOfFrame{};
        self->setTimeScale(value);
    }(this, lasttimescale));
}

void SlowMotionStuff::Start() {
    startUnscaled = Time::unscaledTime;
    startScaled = Time::time;
}

// Both clocks must get there. With both delays at 1 s and the scale at 0.5, the scaled one
// decides, after 2 real seconds.
bool SlowMotionStuff::DelaysPassed(const LerpInfo& info) const {
    return Time::Reached(Time::unscaledTime, startUnscaled + info.DelayedStartUnscaled,
                         Time::unscaledDeltaTime) &&
           Time::Reached(Time::time, startScaled + info.DelayedStartScaled, Time::deltaTime);
}

void SlowMotionStuff::Fire(LerpInfo& info) {
    info.AlreadyHappend = true;
    if (TimeManager* tm = TimeManager::Instance.get())
        tm->LerpTime(info.TimeScale, info.Duration, info.WaitAfter);
}

void SlowMotionStuff::Update() {
    LerpInfo& info = lerpAfterAllRopeConnect;
    if (!info.Active || info.AlreadyHappend) return;
    LevelManager* lm = LevelManager::Instance.get();
    RopeManager* rm = lm ? lm->CurrentRopeManager.get() : nullptr;
    if (rm && rm->RopeCount == 0 && DelaysPassed(info)) Fire(info);
}

void SlowMotionStuff::FixedUpdate() {
    ++physicFrameCount;
    LerpInfo& info = lerpAfterDelay;
    // The first physics step never fires, even with zero delays.
    if (physicFrameCount >= 2 && info.Active && !info.AlreadyHappend && DelaysPassed(info)) Fire(info);
}

void DelayedAction::Start() {
    starttime = Time::time;
    starttimeunscaled = Time::unscaledTime;
}

void DelayedAction::Update() {
    for (DelayedEvents& e : delayedActions) {
        if (e.Happend) continue;
        if (Time::Reached(Time::time, starttime + e.DelayScaledTime, Time::deltaTime) &&
            Time::Reached(Time::unscaledTime, starttimeunscaled + e.DelayUnScaledTime,
                          Time::unscaledDeltaTime)) {
            // Marked before the call, so the event counts as spent whatever its handlers do.
            e.Happend = true;
            e.Action_.Invoke();
        }
    }
}

}  // namespace knot
