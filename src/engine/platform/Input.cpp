/*
 * Turns a stream of input events into the state the game reads during one frame. BeginFrame clears
 * the one-frame flags, joins held-over events with those from the source, and runs them through
 * Apply, which updates the shared static state. The getters only read that state, so BeginFrame
 * has to run before them in each frame. ScriptedInput is a source that hands out one queued batch
 * per poll.
 */
#include "engine/platform/Input.h"

#include <algorithm>

#include "engine/platform/Application.h"

namespace knot {

void ScriptedInput::Queue(InputEvent e) {
    frames_.back().push_back(e);
}

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
    if (frames_.empty()) return;
    out.insert(out.end(), frames_.front().begin(), frames_.front().end());
    frames_.pop_front();
    // Queue writes to frames_.back(), so the deque must keep at least one batch, even an empty
    // one.
    if (frames_.empty()) frames_.emplace_back();
}

void Input::Reset() {
    source_ = nullptr;
    tap_ = nullptr;
    pointer_ = {};
    carried_.clear();
    Swallow();
}

// Clearing held_ and the primary finger as well means a release that arrives later sets no up_
// flag. Events in carried_ stay and still arrive next frame, which is why Reset clears them
// itself.
void Input::Swallow() {
    down_ = held_ = up_ = false;
    primaryFinger_ = -1;
    touches_.clear();
    keyHeld_ = {};
    keyDown_ = {};
    keyUp_ = {};
}

void Input::BeginFrame() {
    down_ = up_ = false;
    keyDown_ = {};
    keyUp_ = {};
    // Ended touches are seen for one frame; the rest stand still until they move.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Held-over events are older than anything polled now, so they go first. The tap gets only the
    // new ones, as it saw the others when they were first polled.
    std::vector<InputEvent> events = std::move(carried_);
    carried_.clear();
    // The one place a frame's input is gathered: a recording taps it, a replay is the source.
    std::vector<InputEvent> polled;
    if (source_) source_->Poll(polled);
    if (tap_) tap_->Polled(polled);
    events.insert(events.end(), polled.begin(), polled.end());
    // A press is seen where it landed: moves that follow it within the frame
    // (a quick drag from a knob) wait for the next frame, with all after them.
    bool pressed = false;
    // For a down at A, a move to B and an up in one batch, this frame applies the down alone; the
    // move and the up wait. Without this the pointer would already be at B when the game sees the
    // press. Moves of other fingers don't stop the loop.
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        const bool steers = e.kind == InputEvent::Kind::PointerMove ||
                            (e.kind == InputEvent::Kind::TouchMove && e.fingerId == primaryFinger_);
        if (pressed && steers) {
            carried_.assign(events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
            break;
        }
        Apply(e);
        pressed = pressed || down_;
    }
}

void Input::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::PointerMove:
            pointer_ = e.position;
            break;
        case K::PointerDown:
            pointer_ = e.position;
            // Only a change from released to held counts as a press, so a repeated down gives no
            // second one.
            if (!held_) down_ = true;
            held_ = true;
            break;
        case K::PointerUp:
            pointer_ = e.position;
            if (held_) up_ = true;
            held_ = false;
            break;
        case K::TouchDown: {
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == e.fingerId; });
            if (it == touches_.end()) touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
            // When the primary finger lifts, fingers already down don't take over; the pointer
            // waits for the next TouchDown.
            if (primaryFinger_ < 0) {
                primaryFinger_ = e.fingerId;
                Apply({K::PointerDown, e.position});
            }
            break;
        }
        case K::TouchMove:
            for (Touch& t : touches_)
                if (t.fingerId == e.fingerId) {
                    // Several moves in a frame add up: 10 to 14 to 19 gives a delta of 9.
                    t.deltaPosition += e.position - t.position;
                    t.position = e.position;
                    // A touch that began this frame stays Began even if it also moved, so the game
                    // doesn't miss its start.
                    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
                }
            if (e.fingerId == primaryFinger_) pointer_ = e.position;
            break;
        case K::TouchUp:
            for (Touch& t : touches_)
                if (t.fingerId == e.fingerId) {
                    t.position = e.position;
                    t.phase = TouchPhase::Ended;
                }
            if (e.fingerId == primaryFinger_) {
                primaryFinger_ = -1;
                Apply({K::PointerUp, e.position});
            }
            break;
        case K::KeyDown:
            // The key indexes the arrays unchecked here, so an event's key must be below
            // KeyCode::Count.
            if (!keyHeld_[Idx(e.key)]) keyDown_[Idx(e.key)] = true;
            keyHeld_[Idx(e.key)] = true;
            break;
        case K::KeyUp:
            if (keyHeld_[Idx(e.key)]) keyUp_[Idx(e.key)] = true;
            keyHeld_[Idx(e.key)] = false;
            break;
    }
}

Touch Input::GetTouch(int index) {
    // The default Touch looks like finger 0 just beginning, so callers should check touchCount()
    // first.
    if (index < 0 || index >= touchCount()) return {};
    return touches_[index];
}

bool Input::Allowed(KeyCode key) {
    bool function = key >= KeyCode::F1 && key <= KeyCode::F12;
    return !function || Application::isEditor();
}

bool Input::GetKeyDown(KeyCode key) {
    // The range test must come first: it keeps Count and above from indexing past the array.
    return key < KeyCode::Count && Allowed(key) && keyDown_[Idx(key)];
}
bool Input::GetKey(KeyCode key) {
    return key < KeyCode::Count && Allowed(key) && keyHeld_[Idx(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return key < KeyCode::Count && Allowed(key) && keyUp_[Idx(key)];
}

}  // namespace knot
