#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace knot {

// What a suspended sequence waits for; the scheduler checks it at the stage
// of the frame that the kind belongs to.
struct SequenceWait {
    enum class Kind : std::uint8_t {
        None,
        NextFrame,
        Seconds,
        SecondsRealtime,
        FixedStep,
        EndOfFrame,
        Until,
        While,
        Child
    };
    Kind kind = Kind::None;
    std::int64_t frame = 0;      // frame in which the wait began
    std::int64_t fixedStep = 0;  // fixed steps run when the wait began
    double until = 0;            // clock value to reach
    std::function<bool()> predicate;
};

// A timed routine written as a C++20 coroutine. Nothing runs until a
// component starts it with StartSequence, which runs the body up to its first
// co_await inside the call. Only the awaitables below (and another Sequence)
// may be awaited in it. Build an awaited sequence into a local first
// (`Sequence s = Make(...); co_await std::move(s);`) when its arguments are
// temporaries with destructors: GCC 12 can destroy such temporaries twice
// when they live across a suspension.
class Sequence {
  public:
    struct promise_type {
        SequenceWait wait;
        std::coroutine_handle<promise_type> child;   // the sequence this one awaits
        std::coroutine_handle<promise_type> parent;  // set while this one is awaited
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // A sequence cannot be rewound; callers that try get an error.
    [[noreturn]] static void Reset();

    // Awaiting another sequence runs its first step at once and resumes the
    // caller when it has finished; an exception it ends with reaches the caller.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

  private:
    Handle handle_;
};

struct Sequence::ChildAwaiter {
    Sequence child;
    bool await_ready() const noexcept { return !child.valid(); }
    bool await_suspend(Handle parent);
    void await_resume();
};
inline Sequence::ChildAwaiter Sequence::operator co_await() && {
    return ChildAwaiter{std::move(*this)};
}

namespace detail {
std::int64_t CurrentFrame();
std::int64_t CurrentFixedStep();
double CurrentGameTime();
double CurrentRealtime();

struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes after Update of the next frame.
struct NextFrame : detail::WaitBase {
    void await_suspend(Sequence::Handle h) const {
        h.promise().wait = {SequenceWait::Kind::NextFrame, detail::CurrentFrame()};
    }
};

// Resumes after Update once `seconds` of game time have passed.
struct WaitForSeconds : detail::WaitBase {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    void await_suspend(Sequence::Handle h) const {
        auto& w = h.promise().wait;
        w = {SequenceWait::Kind::Seconds, detail::CurrentFrame()};
        w.until = detail::CurrentGameTime() + seconds;
    }
};

// Resumes after Update once `seconds` of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime : detail::WaitBase {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    void await_suspend(Sequence::Handle h) const {
        auto& w = h.promise().wait;
        w = {SequenceWait::Kind::SecondsRealtime, detail::CurrentFrame()};
        w.until = detail::CurrentRealtime() + seconds;
    }
};

// Resumes right after the next physics step.
struct WaitForFixedStep : detail::WaitBase {
    void await_suspend(Sequence::Handle h) const {
        auto& w = h.promise().wait;
        w = {SequenceWait::Kind::FixedStep, detail::CurrentFrame()};
        w.fixedStep = detail::CurrentFixedStep();
    }
};

// Resumes after rendering, at the end of the current frame.
struct WaitForEndOfFrame : detail::WaitBase {
    void await_suspend(Sequence::Handle h) const {
        h.promise().wait = {SequenceWait::Kind::EndOfFrame, detail::CurrentFrame()};
    }
};

// Resumes after Update of the first later frame in which the predicate holds.
struct WaitUntil : detail::WaitBase {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Sequence::Handle h) {
        auto& w = h.promise().wait;
        w = {SequenceWait::Kind::Until, detail::CurrentFrame()};
        w.predicate = std::move(predicate);
    }
};

// Resumes after Update of the first later frame in which the predicate fails.
struct WaitWhile : detail::WaitBase {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Sequence::Handle h) {
        auto& w = h.promise().wait;
        w = {SequenceWait::Kind::While, detail::CurrentFrame()};
        w.predicate = std::move(predicate);
    }
};

// Names a started sequence so that its component can stop it.
struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

}  // namespace knot
