/*
 * Checks how SDL events become the engine's input events. Small helpers build raw events, the
 * fixture feeds them to one translator and collects the output, and the tests compare kinds,
 * positions, finger ids and keys. The translator keeps state between calls, such as which fingers
 * are down and where, so the order of events in a list matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/platform/SdlInput.h"

namespace knot {
namespace {

using K = InputEvent::Kind;

// SDL_Event is a union, so the type decides whether motion or button is filled in. A which of
// SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}

// Finger positions are fractions of the window, 0 to 1 from the top left, unlike the mouse's whole
// points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A repeat other than 0 marks an event that comes from holding the key down.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// A high-DPI window: 270 x 480 points over a 540 x 960 pixel drawable.
class SdlInputTranslation : public ::testing::Test {
  protected:
    void SetUp() override { tr.SetSizes(270, 480, 540, 960); }
    std::vector<InputEvent> Run(std::initializer_list<SDL_Event> events) {
        std::vector<InputEvent> out;
        for (const SDL_Event& e : events)
            tr.Translate(e, out);
        return out;
    }
    SdlInputTranslator tr;
};

TEST_F(SdlInputTranslation, MouseIsInDrawablePixelsFromTheBottomLeftAndTouchMiceAreDropped) {
    // Points double to pixels and y is flipped: (10, 0) becomes (20, 960 - 0).
    auto out = Run({Mouse(SDL_MOUSEBUTTONDOWN, 10, 0), Mouse(SDL_MOUSEMOTION, 135, 240),
                    Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID),
                    Mouse(SDL_MOUSEMOTION, 50, 50, SDL_TOUCH_MOUSEID), Mouse(SDL_MOUSEBUTTONUP, 270, 480)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, K::PointerDown);
    EXPECT_EQ(out[0].position, (Vec2{20, 960}));
    EXPECT_EQ(out[1].kind, K::PointerMove);
    EXPECT_EQ(out[1].position, (Vec2{270, 480}));
    EXPECT_EQ(out[2].kind, K::PointerUp);
    EXPECT_EQ(out[2].position, (Vec2{540, 0}));
}

TEST_F(SdlInputTranslation, FingersGetSmallIdsThatAreReusedAfterLifting) {
    // (0.5, 0.25) becomes (0.5 * 540, 0.75 * 960) = (270, 720). Lifting 7001 frees id 0, which
    // 4003 then gets while 9002 keeps 1.
    auto out = Run({Finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 9002, 0, 1),
                    Finger(SDL_FINGERMOTION, 9002, 0.1f, 1), Finger(SDL_FINGERUP, 7001, 0.5f, 0.25f),
                    Finger(SDL_FINGERDOWN, 4003, 1, 0), Finger(SDL_FINGERMOTION, 1234, 0, 0)});
    ASSERT_EQ(out.size(), 5u);  // motion of a finger never seen going down is dropped
    EXPECT_EQ(out[0].kind, K::TouchDown);
    EXPECT_EQ(out[0].fingerId, 0);
    EXPECT_EQ(out[0].position, (Vec2{270, 720}));
    EXPECT_EQ(out[1].fingerId, 1);
    EXPECT_EQ(out[2].kind, K::TouchMove);
    EXPECT_EQ(out[2].fingerId, 1);
    EXPECT_EQ(out[3].kind, K::TouchUp);
    EXPECT_EQ(out[3].fingerId, 0);
    EXPECT_EQ(out[4].fingerId, 0);
    EXPECT_EQ(out[4].position, (Vec2{540, 960}));
}

TEST_F(SdlInputTranslation, GoingToTheBackgroundLiftsWhatIsHeld) {
    auto out = Run({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), Mouse(SDL_MOUSEMOTION, 100, 240),
                    Finger(SDL_FINGERDOWN, 55, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 55, 0.25f, 0.5f),
                    Finger(SDL_FINGERDOWN, 66, 1, 1), Finger(SDL_FINGERUP, 66, 1, 1)});
    // Clearing drops the output, not the translator's memory: the mouse was last at (100, 240) and
    // finger 55 at (0.25, 0.5), while finger 66 is already up and must not be lifted again.
    out.clear();
    tr.ReleaseAll(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, K::TouchUp);
    EXPECT_EQ(out[0].fingerId, 0);
    EXPECT_EQ(out[0].position, (Vec2{135, 480}));
    EXPECT_EQ(out[1].kind, K::PointerUp);
    EXPECT_EQ(out[1].position, (Vec2{200, 480}));
    out.clear();
    tr.ReleaseAll(out);  // nothing is held any more
    EXPECT_TRUE(out.empty());
}

TEST_F(SdlInputTranslation, KeysMapOnceAndBothBackKeysAreEscape) {
    // Seven events give five: the repeated Escape and the unmapped letter produce nothing.
    auto out = Run({Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_ESCAPE, 1),
                    Key(SDL_KEYUP, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_AC_BACK), Key(SDL_KEYDOWN, SDLK_F5),
                    Key(SDL_KEYDOWN, SDLK_F12), Key(SDL_KEYDOWN, SDLK_a)});
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].key, KeyCode::Escape);
    EXPECT_EQ(out[1].kind, K::KeyUp);
    EXPECT_EQ(out[2].key, KeyCode::Escape);
    EXPECT_EQ(out[3].key, KeyCode::F5);
    EXPECT_EQ(out[4].key, KeyCode::F12);

    // For an event that is not input, Translate returns false, so the caller can tell that it was
    // not taken.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<InputEvent> none;
    EXPECT_FALSE(tr.Translate(quit, none));
}

}  // namespace
}  // namespace knot
