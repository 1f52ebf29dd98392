#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/platform/SdlInput.h"
#include "engine/render/Bitmap.h"

struct SDL_Window;
struct SDL_Renderer;

namespace knot {

struct WindowOptions {
    std::string title = "Knot Today";
    int width = 540;  // logical size; shrunk to fit the display, keeping its shape
    int height = 960;
    bool vsync = true;
    Bitmap icon;  // shown by the window manager; none when empty
};

// The desktop (and phone) window: an SDL window with its renderer, the
// source of the frame's input, and the watcher of size, background and quit.
// Screen::Set follows the drawable's size in pixels.
class Window : public InputSource {
  public:
    Window() = default;
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Logs SDL's reason and returns false when there is no window to be had.
    bool Open(const WindowOptions& options);
    void Close();

    // Drains SDL's queue: input is kept for the next Poll, the rest acted on.
    void PumpEvents();
    // Sleeps until an event arrives or `ms` pass (used while paused).
    void WaitForEvent(int ms);
    void Poll(std::vector<InputEvent>& out) override;

    bool quitRequested() const { return quit_; }
    // Minimised, hidden, without focus after having had it, or sent to the background by the phone.
    bool inBackground() const { return minimized_ || hidden_ || unfocused_ || appBackground_; }

    // Whether presenting waits for the display, and the display's refresh rate (0 when unknown).
    bool vsync() const { return vsync_; }
    int refreshRate() const;

    SDL_Window* sdlWindow() const { return window_; }

    // Sees each SDL event first; returning true keeps it from the game. A
    // tool drawn over the game (the level editor) takes its clicks and keys.
    std::function<bool(const union SDL_Event&)> eventFilter;
    SDL_Renderer* sdlRenderer() const { return renderer_; }

  private:
    void Handle(const union SDL_Event& e);
    void UpdateSizes();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool initialized_ = false;
    bool vsync_ = false;
    SdlInputTranslator translator_;
    std::vector<InputEvent> queued_;
    bool quit_ = false;
    bool minimized_ = false, hidden_ = false, unfocused_ = false, appBackground_ = false;
};

}  // namespace knot
