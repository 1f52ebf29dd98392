/*
 * Counts a number text towards a target, with the text itself as the store of the current value:
 * each count starts by parsing what is shown. LerpValue replaces a running count and hands the
 * work to the lerpIT sequence, which rewrites the text each frame. The handle lerpCo tells whether
 * a count is in progress, so both functions keep it in step.
 */
#include "ui/TextBoxLerpValue.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/gui/Text.h"
#include "flow/LevelManager.h"
#include "util/Utility.h"

namespace knot {
namespace {

int ReadNumber(const Text* text) {
    if (!text || text->text.empty() || !Utility::IsNumeric(text->text)) return 0;
    int value = 0;
    const std::string& s = text->text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Digits that are not ASCII, or more than an int holds, read as 0 too.
    if (ec != std::errc{} || end != s.data() + s.size()) return 0;
    return value;
}

}  // namespace

void TextBoxLerpValue::Awake() {
    targetValue = ReadNumber(textbox.get());
    StopSound();
}

int TextBoxLerpValue::ShownValue() const {
    return ReadNumber(textbox.get());
}

void TextBoxLerpValue::StopSound() {
    if (AudioSource* s = lerpSound.get()) s->Stop();
}

void TextBoxLerpValue::SetStartValue(int value) {
    if (Text* t = textbox.get()) t->text = std::to_string(value);
    targetValue = value;
}

void TextBoxLerpValue::LerpValue(int newvalue, float duration) {
    int old = ShownValue();
    oldValue = old;
    // While counting 10 to 50, a second call with 50 leaves the count running; a call with 80
    // stops it and goes on from the number then shown.
    if (newvalue == targetValue) return;
    targetValue = newvalue;
    if (lerpCo) {
        StopSequence(lerpCo);
        StopSound();
        lerpCo = {};
    }
    if (!isActiveAndEnabled()) {
        // A counter on a hidden object has nobody to count for: land at once.
        SetStartValue(newvalue);
        return;
    }
    SequenceHandle h = StartSequence(lerpIT(old, newvalue, duration));
    // A zero-length count finishes inside StartSequence; keep no stale handle.
    lerpCo = IsSequenceRunning(h) ? h : SequenceHandle{};
}

Sequence TextBoxLerpValue::lerpIT(int oldvalue_, int newvalue, float waitTime) {
    float elapsed = 0;
    if (AudioSource* s = lerpSound.get()) s->Play();
    while (elapsed < waitTime) {
        if (lerpSound && onlyPlaySoundInLevel && !LevelManager::Instance) StopSound();
        const double t = elapsed / waitTime;
        // Worked in double because the difference of two ints may not fit an int. From 10 to 50
        // over 2 seconds, 0.5 seconds in shows 10 + 40 * 0.25 = 20.
        const double shown = oldvalue_ + (static_cast<double>(newvalue) - oldvalue_) * t;
        if (Text* text = textbox.get())
            text->text = std::to_string(static_cast<long long>(std::trunc(shown)));
        co_await NextFrame{};
        elapsed += static_cast<float>(Time::deltaTime);
    }
    // The loop ends before it draws the full fraction, so the exact target is written here; a zero
    // duration comes straight to this line.
    if (Text* text = textbox.get()) text->text = std::to_string(newvalue);
    lerpCo = {};
    StopSound();
}

}  // namespace knot
