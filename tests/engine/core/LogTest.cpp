/*
 * Checks that a LogCapture sees lines logged while it lives, parts joined into text, and counts
 * only errors.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace knot {

TEST(Log, CaptureSeesLinesAndCountsErrors) {
    LogCapture capture;
    Log::Info("frames ", 3);
    Log::Error("bad file ", "x.json");
    EXPECT_TRUE(capture.Contains("frames 3"));
    EXPECT_TRUE(capture.Contains("bad file x.json"));
    EXPECT_EQ(capture.errors(), 1);
}

}  // namespace knot
