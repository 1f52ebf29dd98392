#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/Math.h"

namespace knot {

enum class KeyCode : std::uint8_t {
    Escape,  // also the phone's back key
    Space,
    Return,
    Backspace,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;  // screen pixels, origin bottom-left
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// One thing that happened to the input devices.
struct InputEvent {
    enum class Kind : std::uint8_t {
        PointerMove,
        PointerDown,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        KeyDown,
        KeyUp
    };
    Kind kind = Kind::PointerMove;
    Vec2 position;
    int fingerId = 0;
    KeyCode key = KeyCode::Escape;
};

// Where a frame's events come from: the window, or a script in tests.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // Appends what happened since the last call.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

// Sees what the source gave each frame, before the game does (a recording).
class InputTap {
  public:
    virtual ~InputTap() = default;
    virtual void Polled(const std::vector<InputEvent>& events) = 0;
};

// Feeds events queued by a test, frame by frame.
class ScriptedInput : public InputSource {
  public:
    void Poll(std::vector<InputEvent>& out) override;

    void PointerMove(Vec2 screen) { Queue({InputEvent::Kind::PointerMove, screen}); }
    void PointerDown(Vec2 screen) { Queue({InputEvent::Kind::PointerDown, screen}); }
    void PointerUp(Vec2 screen) { Queue({InputEvent::Kind::PointerUp, screen}); }
    void TouchDown(int finger, Vec2 screen) { Queue({InputEvent::Kind::TouchDown, screen, finger}); }
    void TouchMove(int finger, Vec2 screen) { Queue({InputEvent::Kind::TouchMove, screen, finger}); }
    void TouchUp(int finger, Vec2 screen) { Queue({InputEvent::Kind::TouchUp, screen, finger}); }
    void KeyDown(KeyCode key) { Queue({InputEvent::Kind::KeyDown, {}, 0, key}); }
    void KeyUp(KeyCode key) { Queue({InputEvent::Kind::KeyUp, {}, 0, key}); }
    // Events after the next frame boundary: a press in one frame, the release in the next.
    void NextFrame() { frames_.emplace_back(); }
    void Queue(InputEvent e);

  private:
    std::deque<std::vector<InputEvent>> frames_{1};
};

// The input state of the current frame. The first touch drives the pointer,
// as a mouse would; the function keys answer only inside the editor (`--dev`).
class Input {
  public:
    static void SetSource(InputSource* source) { source_ = source; }
    static InputSource* source() { return source_; }
    // Every frame's events from the source pass through here, whatever the
    // source is (window, script, autoplay, replay); null to stop.
    static void SetTap(InputTap* tap) { tap_ = tap; }
    static InputTap* tap() { return tap_; }
    // Called by the engine at the start of each frame.
    static void BeginFrame();
    // Applies one event to this frame's state; sources without a poll loop may call it directly.
    static void Apply(const InputEvent& e);
    static void Reset();
    // Hides this frame's presses, keys and touches from the game: something
    // drawn over it (a full-screen advert) has taken them.
    static void Swallow();

    static Vec2 mousePosition() { return pointer_; }
    static bool GetMouseButtonDown(int button) { return button == 0 && down_; }
    static bool GetMouseButton(int button) { return button == 0 && held_; }
    static bool GetMouseButtonUp(int button) { return button == 0 && up_; }

    static int touchCount() { return static_cast<int>(touches_.size()); }
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches() { return touches_; }

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

  private:
    static bool Allowed(KeyCode key);
    static std::size_t Idx(KeyCode key) { return static_cast<std::size_t>(key); }

    static inline InputSource* source_ = nullptr;
    static inline InputTap* tap_ = nullptr;
    static inline Vec2 pointer_;
    static inline bool down_ = false, held_ = false, up_ = false;
    static inline int primaryFinger_ = -1;
    static inline std::vector<Touch> touches_;
    // Events held over from the last frame, after a press.
    static inline std::vector<InputEvent> carried_;
    static inline std::array<bool, static_cast<std::size_t>(KeyCode::Count)> keyHeld_{}, keyDown_{}, keyUp_{};
};

}  // namespace knot
