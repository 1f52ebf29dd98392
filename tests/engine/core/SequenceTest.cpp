/*
 * Tests coroutine sequences that a component starts and owns. StartSequence runs the body up to
 * its first wait, and the frame loop then resumes it at the stage its wait asks for. The tests
 * write steps into vectors and compare the order with the component's own callbacks. They also
 * cover what ends a sequence early: disabling or destroying its component, stopping it by handle,
 * or an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

class Host : public Component {
  public:
    std::vector<std::string> log;
    void Update() override { log.push_back("Update"); }
    void LateUpdate() override { log.push_back("LateUpdate"); }
};

class Sequences : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    Host* host = nullptr;
};

// Writes through a reference, so the vector must outlive the sequence.
Sequence Steps(std::vector<std::string>& out) {
    out.push_back("first");
    co_await NextFrame{};
    out.push_back("second");
    co_await NextFrame{};
    out.push_back("third");
}

TEST_F(Sequences, FirstStepRunsInsideTheStartCallAndLaterStepsAfterUpdate) {
    using Log = std::vector<std::string>;
    // Steps writes into the host's own log, so its lines interleave with the callbacks and show
    // the order within a frame.
    SequenceHandle h = host->StartSequence(Steps(host->log));
    EXPECT_EQ(host->log, Log{"first"});
    EXPECT_TRUE(host->IsSequenceRunning(h));
    Frames(2);
    EXPECT_EQ(host->log, (Log{"first", "Update", "second", "LateUpdate", "Update", "third", "LateUpdate"}));
    EXPECT_FALSE(host->IsSequenceRunning(h));
}

TEST_F(Sequences, StopWhenTheirComponentIsDisabledOrDestroyed) {
    std::vector<std::string> a, b;
    host->StartSequence(Steps(a));
    host->SetEnabled(false);
    // Enabling again does not revive the sequence that disabling ended, so three more frames add
    // nothing.
    host->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(a, std::vector<std::string>{"first"});

    host->StartSequence(Steps(b));
    Destroy(host);  // takes effect at the end of this frame
    Frames(3);
    // The host still lives through the frame in which it is destroyed, so "second" runs, and
    // "third" would have come one frame later.
    EXPECT_EQ(b, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(engine->scheduler().runningCount(), 0u);
}

TEST_F(Sequences, StartingOnAnInactiveComponentIsAnError) {
    LogCapture log;
    host->gameObject().SetActive(false);
    std::vector<std::string> out;
    EXPECT_FALSE(host->StartSequence(Steps(out)));
    // Calling Steps runs none of its body. Only a successful start does, so a refused one leaves
    // the vector empty.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(log.errors(), 1);
}

// Frame number at which a sequence resumed after each kind of wait.
struct WaitCase {
    const char* name;
    double timeScale;
    std::function<Sequence(double& resumedAt)> make;
    double expectSeconds;  // real seconds until the wait is over
};

Sequence AfterGameSeconds(double& at) {
    co_await WaitForSeconds(1.0);
    at = Time::unscaledTime;
}
Sequence AfterRealSeconds(double& at) {
    co_await WaitForSecondsRealtime(1.0);
    at = Time::unscaledTime;
}

TEST_F(Sequences, EachSecondsWaitRunsOnItsOwnClock) {
    const WaitCase cases[] = {
        {"game seconds at scale 1", 1.0, AfterGameSeconds, 1.0},
        {"game seconds at scale 0.5", 0.5, AfterGameSeconds, 2.0},
        {"real seconds at scale 0", 0.0, AfterRealSeconds, 1.0},
        {"real seconds at scale 0.25", 0.25, AfterRealSeconds, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Time::timeScale = c.timeScale;
        double resumedAt = -1;
        double start = Time::unscaledTime;
        host->StartSequence(c.make(resumedAt));
        // 200 frames of 1/60 s are about 3.3 real seconds, enough for the longest wait, 2 s at
        // scale 0.5.
        Frames(200);
        // Still -1 if the sequence never resumed.
        ASSERT_GE(resumedAt, 0);
        // Waits end on whole frames, so the result may be off by up to a frame and a half.
        EXPECT_NEAR(resumedAt - start, c.expectSeconds, 1.5 / 60.0);
    }
    Time::timeScale = 0;
    double never = -1;
    host->StartSequence(AfterGameSeconds(never));
    Frames(200);
    EXPECT_EQ(never, -1) << "game time stands still at scale 0";
}

TEST_F(Sequences, FixedStepAndEndOfFrameWaitsResumeAtTheirStage) {
    std::vector<std::string> order;
    struct Probe : Component {
        std::vector<std::string>* order = nullptr;
        void FixedUpdate() override { order->push_back("FixedUpdate"); }
        void LateUpdate() override { order->push_back("LateUpdate"); }
    };
    auto* probe = GameObject::Create("probe")->AddComponent<Probe>();
    probe->order = &order;
    // This frame advances 1/60 s, less than the 0.02 s step, so no step runs, and its LateUpdate
    // entry is cleared below.
    Frames(1);
    order.clear();

    // A coroutine lambda reads its captures through the closure object, so the closure is kept in
    // a named local that outlives the sequence.
    auto seq = [&]() -> Sequence {
        co_await WaitForFixedStep{};
        order.push_back("after step");
        co_await WaitForEndOfFrame{};
        order.push_back("end of frame");
    };
    host->StartSequence(seq());
    Frames(1);  // 2/60 s: one step due
    EXPECT_EQ(order, (std::vector<std::string>{"FixedUpdate", "after step", "LateUpdate", "end of frame"}));
}

TEST_F(Sequences, PredicateWaitsAndAwaitingAChild) {
    bool open = false;
    std::vector<std::string> out;
    auto child = [&]() -> Sequence {
        out.push_back("child starts");
        co_await WaitUntil([&] { return open; });
        out.push_back("child ends");
    };
    auto parent = [&]() -> Sequence {
        out.push_back("parent starts");
        co_await child();
        out.push_back("parent resumes");
        co_await WaitWhile([&] { return open; });
        out.push_back("parent ends");
    };
    host->StartSequence(parent());
    // Awaiting the child runs it at once, up to its own first wait.
    EXPECT_EQ(out, (std::vector<std::string>{"parent starts", "child starts"}));
    Frames(3);
    EXPECT_EQ(out.size(), 2u);
    open = true;
    // One frame carries the child to its end and the parent on to WaitWhile, which holds because
    // open is still true.
    Frames(1);
    EXPECT_EQ(out,
              (std::vector<std::string>{"parent starts", "child starts", "child ends", "parent resumes"}));
    open = false;
    Frames(1);
    EXPECT_EQ(out.back(), "parent ends");
}

TEST_F(Sequences, AnExceptionEndsOnlyItsOwnSequenceAndCanBeCaughtByTheParent) {
    LogCapture log;
    bool caught = false;
    auto failing = []() -> Sequence {
        co_await NextFrame{};
        throw std::runtime_error("bad step");
    };
    auto catching = [&]() -> Sequence {
        try {
            co_await failing();
        } catch (const std::runtime_error&) {
            caught = true;
        }
    };
    std::vector<std::string> steady;
    host->StartSequence(failing());
    host->StartSequence(catching());
    host->StartSequence(Steps(steady));
    Frames(3);
    EXPECT_TRUE(caught);
    EXPECT_EQ(steady.size(), 3u);
    // Only the sequence started directly logs an error. The same exception inside catching() is
    // handled by the parent.
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.Contains("a sequence of Host on 'host' threw: bad step"));
}

TEST_F(Sequences, ASequenceMayStopItselfOrDestroyItsOwnComponent) {
    std::vector<std::string> out;
    SequenceHandle self;
    auto stopper = [&]() -> Sequence {
        co_await NextFrame{};
        // Stopping a running sequence does not cut it off at this line. It goes on to its next
        // co_await and is never resumed from there.
        host->StopSequence(self);
        out.push_back("ran to the wait");
        co_await NextFrame{};
        out.push_back("never");
    };
    // The body waits a frame before it reads self, so the handle is assigned by then.
    self = host->StartSequence(stopper());
    auto destroyer = [&]() -> Sequence {
        co_await NextFrame{};
        Destroy(host);
        co_await NextFrame{};
        out.push_back("never either");
    };
    host->StartSequence(destroyer());
    Frames(4);
    EXPECT_EQ(out, std::vector<std::string>{"ran to the wait"});
}

TEST(SequenceReset, IsNotSupported) {
    // Sequence state cannot be rewound, so Reset throws.
    EXPECT_THROW(Sequence::Reset(), std::logic_error);
}

}  // namespace
}  // namespace knot
