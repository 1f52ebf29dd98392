#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace knot {

class GameObject;
class Image;
class Text;

// A countdown in game time: `Image_` fills from the part already elapsed to
// full, `timerText` shows the seconds left (one decimal under ten seconds),
// `container` is active while it runs, and `onTimeUp` fires once at zero.
class Timer : public Component {
  public:
    Ref<Image> Image_;
    bool startOnStart = false;
    float duration = 3;
    Ref<GameObject> container;
    Ref<Text> timerText;
    SequenceHandle coLerpFill;
    SequenceHandle coTimerCounter;
    EventList<> onTimeUp;

    void Start() override;

    // Runs the countdown for `duration_` seconds as if `startAhead` of them
    // had passed already; a start ahead at or past the end leaves it stopped.
    void RestartTimer(float duration_, float startAhead, Color color);
    void StopTimer();
    bool IsRunning() const { return static_cast<bool>(coTimerCounter); }

    // The countdown's text for `t` seconds left: "12", "9.5".
    static std::string FormatSeconds(float t);

  private:
    Sequence timerCounter(float t, int run);

    int run_ = 0;  // which RestartTimer the running sequences belong to
};

}  // namespace knot
