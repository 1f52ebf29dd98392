#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class AudioSource;
class Text;

// A number text that counts from what it shows to a new value while a sound
// plays: the coin counters and the win screen's tip counter. The count runs
// in game time, so it stands still while the game is frozen. Text that is
// not a plain run of digits reads as 0.
class TextBoxLerpValue : public Component {
  public:
    int oldValue = 0;
    Ref<Text> textbox;
    int targetValue = 0;
    // Optional; played while counting.
    Ref<AudioSource> lerpSound;
    // Silences the sound while no level is loaded (the menu's counter).
    bool onlyPlaySoundInLevel = true;
    SequenceHandle lerpCo;

    void Awake() override;

    // Shows `value` at once. A count in progress goes on.
    void SetStartValue(int value);
    // Counts from the number on screen to `newvalue` over `duration` seconds;
    // nothing happens when `newvalue` is already the target.
    void LerpValue(int newvalue, float duration);

    bool IsCounting() const { return static_cast<bool>(lerpCo); }
    // The number the text shows, or 0 when it is not a run of digits.
    int ShownValue() const;

  private:
    Sequence lerpIT(int oldvalue_, int newvalue, float waitTime);
    void StopSound();
};

}  // namespace knot
