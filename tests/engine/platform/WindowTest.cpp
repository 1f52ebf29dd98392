/*
 * Checks how Window turns raw SDL events into game input and state flags. Each step pushes events
 * by hand, has PumpEvents or WaitForEvent handle them, then reads the flags or drains the queue
 * through Poll.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// A real window on SDL's dummy video driver: no display needed, events pushed by hand.
class WindowEvents : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        // SDL reads the variable when video starts, so it has to be set before Open.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(window.Open({"test", 270, 480, false}));
    }
    void TearDown() override {
        window.Close();
        test::EngineTest::TearDown();
    }
    static void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    std::vector<InputEvent> Polled() {
        std::vector<InputEvent> out;
        window.Poll(out);
        return out;
    }
    Window window;
};

TEST_F(WindowEvents, BackgroundLiftsTheHeldPointerAndComingBackResumes) {
    EXPECT_EQ(Screen::width, 270);
    EXPECT_EQ(Screen::height, 480);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 80;
    SDL_PushEvent(&down);
    window.PumpEvents();
    // Empties the queue of the press, so that the next poll holds the lift alone.
    ASSERT_EQ(Polled().size(), 1u);

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window.PumpEvents();
    EXPECT_TRUE(window.inBackground());
    auto lifted = Polled();
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_EQ(lifted[0].kind, InputEvent::Kind::PointerUp);
    // SDL's y runs down from the top, the engine's up from the bottom: 480 - 80 = 400.
    EXPECT_EQ(lifted[0].position, (Vec2{10, 400}));

    // The pointer is already up, so neither event may lift it again.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    window.PumpEvents();
    EXPECT_FALSE(window.inBackground());
    EXPECT_TRUE(Polled().empty());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.WaitForEvent(10);
    EXPECT_TRUE(window.quitRequested());
}

}  // namespace
}  // namespace knot
