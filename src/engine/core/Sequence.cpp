/*
 * Links an awaiting sequence with its child and supplies the clock readings that awaitables store
 * when a wait begins.
 */
#include "engine/core/Sequence.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace knot {

void Sequence::Reset() {
    throw std::logic_error("a sequence cannot be reset");
}

// The child runs its first step here. Returning true leaves the parent suspended; false lets it
// continue at once, without losing a frame.
bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
    Handle ch = child.handle_;
    ch.promise().parent = parent;
    parent.promise().child = ch;
    parent.promise().wait = {SequenceWait::Kind::Child, detail::CurrentFrame()};
    ch.resume();
    if (!ch.done()) return true;
    // The links are cut because a finished child must not be found as the one to resume.
    parent.promise().child = {};
    ch.promise().parent = {};
    return false;
}

void Sequence::ChildAwaiter::await_resume() {
    if (child.handle_ && child.handle_.promise().error) std::rethrow_exception(child.handle_.promise().error);
}

namespace detail {
std::int64_t CurrentFrame() {
    return Time::frameCount;
}
std::int64_t CurrentFixedStep() {
    Engine* e = Engine::TryCurrent();
    return e ? e->physicsSteps() : 0;
}
double CurrentGameTime() {
    return Time::time;
}
double CurrentRealtime() {
    return Time::realtimeSinceStartup;
}
}  // namespace detail

}  // namespace knot
