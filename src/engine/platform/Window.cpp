#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"

namespace knot {

Window::~Window() {
    Close();
}

bool Window::Open(const WindowOptions& options) {
    // Before SDL_Init: the phone's back key arrives as SDLK_AC_BACK instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Touches drive the pointer through Input; mouse clicks must not pose as touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("cannot start SDL video: ", SDL_GetError());
        return false;
    }
    initialized_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string_view name = driver ? driver : "";
    // SDL falls back to an invisible window when it finds no display; say so rather than look like it worked.
    if ((name == "offscreen" || name == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
        Log::Warning("no display found: the window is invisible (video driver '", name,
                     "'); run with --headless, or set DISPLAY");
    else
        Log::Info("video: ", name);

    int w = std::max(options.width, 1), h = std::max(options.height, 1);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Leave room for the title bar, and keep the shape.
        double fit = std::min({1.0, usable.w * 0.95 / w, usable.h * 0.9 / h});
        w = static_cast<int>(std::lround(w * fit));
        h = static_cast<int>(std::lround(h * fit));
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error("cannot open a window: ", SDL_GetError());
        Close();
        return false;
    }
    if (!options.icon.empty()) {
        // The bitmap is straight RGBA in memory order, which SDL names RGBA32 on any byte order.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(options.icon.data()), options.icon.width(), options.icon.height(), 32,
            options.icon.width() * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        } else {
            Log::Warning("the window has no icon: ", SDL_GetError());
        }
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (!renderer_) {
        Log::Warning("no accelerated renderer (", SDL_GetError(), "); drawing in software");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) {
        Log::Error("cannot create a renderer: ", SDL_GetError());
        Close();
        return false;
    }
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) Screen::dpi = ddpi;
    UpdateSizes();
    return true;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) != 0) return 0;
    return mode.refresh_rate;
}

void Window::Close() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (initialized_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last one out also lets SDL release what it keeps beside the subsystems (its D-Bus link).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    initialized_ = false;
}

void Window::UpdateSizes() {
    if (!window_ || !renderer_) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0 || dw <= 0 || dh <= 0) {
        dw = ww;
        dh = wh;
    }
    if (dw <= 0 || dh <= 0) return;  // minimised on some systems
    translator_.SetSizes(ww, wh, dw, dh);
    Screen::Set(dw, dh);
}

void Window::Handle(const SDL_Event& e) {
    if (eventFilter && eventFilter(e)) return;
    if (translator_.Translate(e, queued_)) return;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            appBackground_ = true;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            appBackground_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    break;
                // Back on screen counts as back in front: without a window
                // manager no focus event follows, and the game would stay paused.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = unfocused_ = false;
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = unfocused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    unfocused_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void Window::PumpEvents() {
    const bool wasBackground = inBackground();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Handle(e);
    // A drag cut short by leaving the window would otherwise stay held forever.
    if (inBackground() && !wasBackground) translator_.ReleaseAll(queued_);
}

void Window::WaitForEvent(int ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
        const bool wasBackground = inBackground();
        Handle(e);
        if (inBackground() && !wasBackground) translator_.ReleaseAll(queued_);
        PumpEvents();
    }
}

void Window::Poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

}  // namespace knot
