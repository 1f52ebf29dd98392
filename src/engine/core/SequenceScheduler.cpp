/*
 * Keeps one entry per started sequence and resumes it when its wait is over. Start runs the first
 * step at once, and Run later tests the waits of one stage and passes ready entries to Step. A
 * sequence that ends or is stopped goes through Finish, which destroys the coroutine but leaves
 * the entry in the list until Compact. The `running` and `stopped` flags put off that destruction
 * while the coroutine itself is executing.
 */
#include "engine/core/SequenceScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace knot {
namespace {

// Only the innermost awaited sequence holds the wait that counts: if A awaits B and B awaits C,
// this gives C.
Sequence::Handle Leaf(Sequence::Handle root) {
    while (root.promise().child)
        root = root.promise().child;
    return root;
}

// An exception_ptr cannot be read directly, so the error is thrown again and caught by type.
std::string Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

SequenceScheduler::~SequenceScheduler() {
    Clear();
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
    Sequence::Handle root = sequence.release();
    if (!root) return {};
    auto entry = std::make_unique<Entry>(Entry{nextId_++, &owner, Ref<Component>(&owner), root});
    // The entry lives on the heap, so this reference stays valid when the body starts more
    // sequences and entries_ reallocates.
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    // Counted before the first step, because a body without waits reaches Finish, and its
    // decrement, inside Step.
    ++owner.runningSequences_;
    Step(e);
    return {e.id};
}

void SequenceScheduler::Step(Entry& e) {
    // While this is set, Stop and StopAll only mark the entry; destroying a coroutine that is
    // still executing would be undefined behaviour.
    e.running = true;
    Sequence::Handle leaf = Leaf(e.root);
    // Drops the old wait before resuming; the next awaitable fills in a new one.
    leaf.promise().wait = {SequenceWait::Kind::None, Time::frameCount};
    leaf.resume();
    // A finished child hands control back to the sequence that awaited it,
    // which then runs on to its own next wait.
    while (!e.stopped && leaf.done() && leaf != e.root) {
        Sequence::Handle parent = leaf.promise().parent;
        leaf.promise().parent = {};
        // The link goes before the resume, since the parent's co_await expression owns the child
        // and destroys it as the parent runs on.
        parent.promise().child = {};
        leaf = parent;
        leaf.resume();
    }
    e.running = false;
    if (e.stopped || e.root.done()) Finish(e);
}

// An entry that has lost its root is left alone, so a second call does not lower the owner's count
// twice. An error is reported only when the sequence ended by itself.
void SequenceScheduler::Finish(Entry& e) {
    if (!e.root) return;
    if (!e.stopped && e.root.done() && e.root.promise().error) {
        std::string what = Describe(e.root.promise().error);
        Engine::ReportHookError(e.ownerRef.get(), "a sequence", what.c_str());
    }
    e.stopped = true;
    // Destroying the root also destroys the children it awaits, as their Sequence objects live in
    // its frame.
    e.root.destroy();
    e.root = {};
    if (Component* owner = e.ownerRef.get()) --owner->runningSequences_;
}

bool SequenceScheduler::Ready(const Entry& e, Stage stage) {
    const SequenceWait& w = Leaf(e.root).promise().wait;
    using K = SequenceWait::Kind;
    switch (stage) {
        case Stage::FixedStep:
            // A wait begun at step count 7 is over once the count is 8.
            return w.kind == K::FixedStep && detail::CurrentFixedStep() > w.fixedStep;
        case Stage::EndOfFrame:
            return w.kind == K::EndOfFrame;
        case Stage::AfterUpdate:
            // A wait begun in frame 10 is first tested in frame 11, so even a wait of 0 seconds
            // lasts until the next frame.
            if (Time::frameCount <= w.frame) return false;
            switch (w.kind) {
                case K::None:
                case K::NextFrame:
                    return true;
                case K::Seconds:
                    return Time::Reached(Time::time, w.until, Time::deltaTime);
                case K::SecondsRealtime:
                    return Time::Reached(Time::realtimeSinceStartup, w.until, Time::unscaledDeltaTime);
                case K::Until:
                    // An empty predicate counts as false, so Until keeps waiting while While ends
                    // at its first test.
                    return w.predicate && w.predicate();
                case K::While:
                    return !w.predicate || !w.predicate();
                default:
                    return false;
            }
    }
    return false;
}

void SequenceScheduler::Run(Stage stage) {
    ++walking_;
    // Sequences started during this walk wait for the next one.
    const std::size_t count = entries_.size();
    // Walks by index because a step may append to entries_, which would invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running || !e.root) continue;
        bool ready = false;
        try {
            ready = Ready(e, stage);
        } catch (const std::exception& ex) {
            Engine::ReportHookError(e.ownerRef.get(), "a sequence's wait condition", ex.what());
            // Marked as stopped first, so that Finish does not look for an error in the coroutine
            // as well.
            e.stopped = true;
            Finish(e);
            continue;
        }
        if (ready) Step(e);
    }
    --walking_;
}

void SequenceScheduler::Compact() {
    // Erasing during a walk would shift the indices that Run is using.
    if (walking_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->root && !e->running; });
}

SequenceScheduler::Entry* SequenceScheduler::Find(SequenceHandle handle) const {
    if (!handle) return nullptr;
    for (auto& e : entries_)
        if (e->id == handle.id) return e.get();
    return nullptr;
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    Entry* e = Find(handle);
    if (!e || e->stopped) return;
    e->stopped = true;
    // A sequence that stops itself is still running here; Step finishes it once it suspends or
    // ends.
    if (!e->running) Finish(*e);
}

void SequenceScheduler::StopAll(Component& owner) {
    if (owner.runningSequences_ == 0) return;
    for (auto& e : entries_) {
        if (e->owner != &owner || e->stopped) continue;
        e->stopped = true;
        if (!e->running) Finish(*e);
    }
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    Entry* e = Find(handle);
    return e && !e->stopped && e->root;
}

std::size_t SequenceScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return e->root && !e->stopped; }));
}

// Destroys what is left without reporting errors, and lowers the owners' counts just as Finish
// does.
void SequenceScheduler::Clear() {
    for (auto& e : entries_) {
        if (!e->root) continue;
        e->root.destroy();
        e->root = {};
        if (Component* owner = e->ownerRef.get()) --owner->runningSequences_;
    }
    entries_.clear();
}

}  // namespace knot
