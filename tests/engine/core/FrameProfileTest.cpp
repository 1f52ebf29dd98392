/*
 * Checks the figures for frame times, first on a FrameProfile filled by hand and then through an
 * engine that measures its own frames. Times go in as seconds and come out as milliseconds. The
 * engine tests show that a frame counts only with profiling switched on and only after the
 * engine's first second, and that the run report carries the same numbers.
 */
#include <gtest/gtest.h>

#include "content/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameProfile.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

TEST(FrameProfile, PercentilesAndMaximaOfEachPart) {
    FrameProfile p;
    EXPECT_EQ(p.Of(FrameProfile::Part::Frame).p99, 0);  // nothing yet: zeros, not garbage
    // 101 frames from 0 to 100 make the percentiles easy to read: the 50th falls on frame 50 and
    // the 99th on frame 99.
    for (int k = 0; k <= 100; ++k) {
        const double ms = k / 1000.0;
        // Frame k: update k ms, draw list 1 ms, backend 2k ms.
        p.Add({.update = ms, .drawList = 0.001, .backend = 2 * ms, .frame = 3 * ms + 0.001});
    }
    EXPECT_EQ(p.frames(), 101);
    using Part = FrameProfile::Part;
    // Render is the draw list plus the backend, 1 + 100 = 101 at frame 50. Game is the whole frame
    // without the backend, 151 - 100 = 51.
    struct Case {
        Part part;
        double p50, p99, max;
    } cases[] = {
        {Part::Update, 50, 99, 100},   {Part::DrawList, 1, 1, 1},  {Part::Backend, 100, 198, 200},
        {Part::Render, 101, 199, 201}, {Part::Game, 51, 100, 101}, {Part::Frame, 151, 298, 301},
    };
    for (const Case& c : cases) {
        FrameProfile::Figures f = p.Of(c.part);
        EXPECT_NEAR(f.p50, c.p50, 1e-3) << static_cast<int>(c.part);
        EXPECT_NEAR(f.p99, c.p99, 1e-3) << static_cast<int>(c.part);
        EXPECT_NEAR(f.max, c.max, 1e-3) << static_cast<int>(c.part);
    }
}

TEST(FrameProfile, ALongRunKeepsABoundedSampleAndTheExactMaximum) {
    FrameProfile p;
    for (int k = 0; k < 200000; ++k)
        p.Add({.update = 0.001, .frame = k == 150000 ? 0.5 : 0.001});
    EXPECT_EQ(p.frames(), 200000);
    // The maximum has to hold whether or not that frame is still in the sample, while a single
    // slow frame in 200000 must not move the 99th percentile.
    EXPECT_NEAR(p.Of(FrameProfile::Part::Frame).max, 500, 1e-3);  // the one slow frame, late in the run
    EXPECT_NEAR(p.Of(FrameProfile::Part::Frame).p99, 1, 1e-3);
}

class FrameTimesTest : public test::EngineTest {};

TEST_F(FrameTimesTest, TheEngineCountsFramesAfterTheFirstSecondOnlyWhileProfiling) {
    Frames(90);
    EXPECT_EQ(engine->frameProfile().frames(), 0);  // off by default: no clock read a frame
    engine->SetFrameProfiling(true);
    // The first 90 frames already used up the start-up second, which counts from the engine's
    // start and not from the switch. All of these 90 are therefore recorded.
    Frames(90);
    EXPECT_EQ(engine->frameProfile().frames(), 90);
    const nlohmann::json report = BuildRunReport(*engine);
    ASSERT_TRUE(report.contains("frameMs"));
    const nlohmann::json& ms = report["frameMs"];
    EXPECT_EQ(ms["frames"], 90);
    for (const char* part : {"update", "render", "game"})
        EXPECT_LE(ms[part]["p50"].get<double>(), ms[part]["max"].get<double>()) << part;
    EXPECT_TRUE(ms["render"].contains("drawList") && ms["render"].contains("backend"));
    EXPECT_GT(report["peakRssKB"].get<long>(), 1000);
}

TEST_F(FrameTimesTest, TheFirstSecondIsStartUpAndNotCounted) {
    engine->SetFrameProfiling(true);
    Frames(30);  // half a second
    EXPECT_EQ(engine->frameProfile().frames(), 0);
    Frames(60);  // past the first second
    // 90 frames less the 60 of the first second leave 30. One either way allows for rounding at
    // the boundary.
    EXPECT_GE(engine->frameProfile().frames(), 29);
    EXPECT_LE(engine->frameProfile().frames(), 31);
}

}  // namespace
}  // namespace knot
