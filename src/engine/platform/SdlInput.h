#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/platform/Input.h"

union SDL_Event;

namespace knot {

// Turns SDL input events into InputEvents in drawable pixels with the origin
// at the bottom-left. Mouse events SDL makes up from touches are dropped (the
// touch itself already drives the pointer); finger ids become small numbers
// that are reused once a finger lifts.
class SdlInputTranslator {
  public:
    // Window size in points and drawable size in pixels: they differ on high-DPI screens.
    void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
    // Appends the events for `e`; returns false for events that are not input.
    bool Translate(const SDL_Event& e, std::vector<InputEvent>& out);
    static std::optional<KeyCode> MapKey(std::int32_t sdlKey);
    // Lifts every finger and the button that are down. Called when the window
    // goes to the background, since the releases will never arrive.
    void ReleaseAll(std::vector<InputEvent>& out);

  private:
    Vec2 FromWindow(float x, float y) const;
    Vec2 FromTouch(float nx, float ny) const;
    int FingerId(std::int64_t sdlFinger, bool create);
    void ReleaseFinger(std::int64_t sdlFinger);

    int windowW_ = 540, windowH_ = 960, drawableW_ = 540, drawableH_ = 960;
    std::vector<std::int64_t> fingers_;  // index = our id; -1 marks a free slot
    std::vector<Vec2> fingerAt_;
    bool buttonDown_ = false;
    Vec2 mouseAt_;
};

}  // namespace knot
