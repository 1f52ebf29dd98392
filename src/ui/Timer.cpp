/*
 * Runs a countdown as two parallel sequences, one for the number and one for the image fill, both
 * started by RestartTimer with the same length. Each clears its own handle when it ends, and the
 * one that finds the other's already empty calls StopTimer. The run number lets a sequence from an
 * earlier start notice that it no longer owns the timer.
 */
#include "ui/Timer.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gui/Image.h"
#include "engine/gui/Text.h"
#include "util/BlimvoTween.h"

namespace knot {

std::string Timer::FormatSeconds(float t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, t < 10 ? "%.1f" : "%.0f", static_cast<double>(t));
    return buf;
}

void Timer::Start() {
    if (!startOnStart) return;
    Color c = Image_ ? Image_->color : Color::White();
    RestartTimer(duration, 0, c);
}

void Timer::RestartTimer(float duration_, float startAhead, Color color) {
    duration = duration_;
    // Stopping comes before the checks, so a call they reject still ends the countdown in
    // progress.
    StopTimer();
    if (duration <= 0 || startAhead >= duration) return;
    if (!isActiveAndEnabled()) return;
    const float left = duration - startAhead;
    if (Image* im = Image_.get()) {
        // With a duration of 10 and a start ahead of 4, the fill begins at 0.4 and 6 seconds are
        // left to count.
        im->fillAmount = startAhead / duration;
        im->color = color;
    }
    if (GameObject* c = container.get()) c->SetActive(true);
    const int run = ++run_;
    SequenceHandle counter = StartSequence(timerCounter(left, run));
    if (IsSequenceRunning(counter)) coTimerCounter = counter;
    if (Image_) {
        // The fill and the count end in the same frame give or take rounding;
        // whichever ends last stops the timer, so the count's time-up always fires.
        SequenceHandle fill = StartSequence(BlimvoTween::LerpImageFill(Image_, 1.0f, left, [this, run] {
            if (run != run_) return;
            coLerpFill = {};
            if (!coTimerCounter) StopTimer();
        }));
        if (IsSequenceRunning(fill)) coLerpFill = fill;
    }
}

void Timer::StopTimer() {
    if (Image* im = Image_.get()) im->fillAmount = 0;
    if (GameObject* c = container.get()) c->SetActive(false);
    if (coLerpFill) StopSequence(coLerpFill);
    if (coTimerCounter) StopSequence(coTimerCounter);
    coLerpFill = {};
    coTimerCounter = {};
}

Sequence Timer::timerCounter(float t, int run) {
    while (t > 0) {
        if (Text* text = timerText.get()) text->text = FormatSeconds(t);
        co_await NextFrame{};
        t -= static_cast<float>(Time::deltaTime);
    }
    if (Text* text = timerText.get()) text->text = "0";
    // Cleared before the listeners run: one that calls RestartTimer then does not stop the
    // sequence it is being called from, and IsRunning already answers false.
    coTimerCounter = {};
    onTimeUp.Invoke();
    // Unless a listener restarted it, the fill has ended too by now.
    if (run == run_ && !coLerpFill) StopTimer();
}

}  // namespace knot
