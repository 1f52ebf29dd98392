/*
 * Translates SDL mouse, finger and key events into the engine's own events. Translate converts
 * positions to bottom-left pixels using the sizes from SetSizes, so those must follow the window.
 * It also remembers which fingers and button are down and where they were last, and ReleaseAll
 * uses that memory to make up the missing releases.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include <algorithm>

namespace knot {

namespace {
constexpr std::int64_t kFreeSlot = -1;
}  // namespace

void SdlInputTranslator::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
    // At least 1, since FromWindow divides by the window size.
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    drawableW_ = std::max(drawableW, 1);
    drawableH_ = std::max(drawableH, 1);
}

// With a 540x960 window and a 1080x1920 drawable, (100, 200) becomes (200, 1520): scaled by 2,
// then y is flipped.
Vec2 SdlInputTranslator::FromWindow(float x, float y) const {
    float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
    float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
    return {x * sx, static_cast<float>(drawableH_) - y * sy};
}

// SDL gives touches as fractions of the window, so only the drawable size matters: (0.25, 0.25) of
// 1080x1920 is (270, 1440).
Vec2 SdlInputTranslator::FromTouch(float nx, float ny) const {
    return {nx * static_cast<float>(drawableW_), (1.0f - ny) * static_cast<float>(drawableH_)};
}

// The slot index is the small id. If fingers 70 and 71 hold slots 0 and 1 and 70 lifts, a new
// finger 72 gets 0. The search for a known finger covers all slots before a free one is taken, or
// one finger could hold two.
int SdlInputTranslator::FingerId(std::int64_t sdlFinger, bool create) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == sdlFinger) return static_cast<int>(i);
    if (!create) return -1;
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == kFreeSlot) {
            fingers_[i] = sdlFinger;
            return static_cast<int>(i);
        }
    fingers_.push_back(sdlFinger);
    // Grows together with fingers_, as both are indexed by the same id.
    fingerAt_.emplace_back();
    return static_cast<int>(fingers_.size() - 1);
}

void SdlInputTranslator::ReleaseFinger(std::int64_t sdlFinger) {
    for (auto& f : fingers_)
        if (f == sdlFinger) f = kFreeSlot;
}

std::optional<KeyCode> SdlInputTranslator::MapKey(std::int32_t key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        default:
            break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    return std::nullopt;
}

void SdlInputTranslator::ReleaseAll(std::vector<InputEvent>& out) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] != kFreeSlot) {
            out.push_back({InputEvent::Kind::TouchUp, fingerAt_[i], static_cast<int>(i)});
            // With the slot freed, a late SDL motion or lift for this finger finds no id and is
            // dropped, so it isn't released twice.
            fingers_[i] = kFreeSlot;
        }
    if (buttonDown_) out.push_back({InputEvent::Kind::PointerUp, mouseAt_});
    buttonDown_ = false;
}

// True means the event was input, even if nothing was appended, as for a right click or an
// unmapped key.
bool SdlInputTranslator::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    using K = InputEvent::Kind;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            mouseAt_ = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            out.push_back({K::PointerMove, mouseAt_});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            mouseAt_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            buttonDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            out.push_back({buttonDown_ ? K::PointerDown : K::PointerUp, mouseAt_});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Motion or lift of a finger never seen going down (it landed before the window had focus) is
            // dropped.
            int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return true;
            Vec2 at = FromTouch(e.tfinger.x, e.tfinger.y);
            fingerAt_[static_cast<std::size_t>(id)] = at;
            K kind = e.type == SDL_FINGERDOWN ? K::TouchDown
                     : e.type == SDL_FINGERUP ? K::TouchUp
                                              : K::TouchMove;
            out.push_back({kind, at, id});
            // Freed only after the event is built, since the id comes from the slot.
            if (e.type == SDL_FINGERUP) ReleaseFinger(e.tfinger.fingerId);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;  // held keys report their press once
            if (auto key = MapKey(e.key.keysym.sym))
                out.push_back({e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp, {}, 0, *key});
            return true;
        }
        default:
            return false;
    }
}

}  // namespace knot
