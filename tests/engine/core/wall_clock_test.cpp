/*
 * Adds sixtieth-second deltas to a wall clock and checks that rounding does not build up: 120
 * frames make 2 s, and 216,000 more make exactly one hour.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"

namespace rr {
namespace {

TEST(WallClock, FrameDeltasAddUpToTheTimeTheySpan) {
    WallClock c;
    c.set(*WallClock::parseIso8601("2026-12-23T10:00:00Z"));
    for (int i = 0; i < 120; ++i) c.advance(1.0 / 60.0);
    EXPECT_EQ(WallClock::formatIso8601(c.now()), "2026-12-23T10:00:02Z");
    for (int i = 0; i < 60 * 3600; ++i) c.advance(1.0 / 60.0);
    EXPECT_EQ(WallClock::formatIso8601(c.now()), "2026-12-23T11:00:02Z");
    EXPECT_NEAR(c.unixSeconds() - 1'798'023'602.0, 0.0, 1e-6);
}

}  // namespace
}  // namespace rr
