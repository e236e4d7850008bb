/*
 * Checks the conversions between an instant and its local forms, a tick count and a text with an
 * offset, and the splitting of a duration into clock digits. The tests that depend on local time
 * fix the UTC offset on their Runtime, so the results don't depend on the time zone of the
 * machine.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "game/core/local_time.h"

namespace rr::game {
namespace {

TEST(LocalTime, TicksCountTheLocalReadingSinceYearOne) {
    Runtime rt;
    const Instant t = *WallClock::parseIso8601("2026-01-01T00:00:00Z");
    fixUtcOffset(rt, std::chrono::minutes{0});
    // A tick is 100 nanoseconds. 1970 begins 62,135,596,800 seconds after year one, and each
    // second has ten million ticks.
    EXPECT_EQ(localTicks(rt, *WallClock::parseIso8601("1970-01-01T00:00:00Z")), 621'355'968'000'000'000);
    fixUtcOffset(rt, std::chrono::minutes{-90});
    const int64_t ticks = localTicks(rt, t);
    EXPECT_EQ(ticks, 639'028'170'000'000'000);  // 2025-12-31T22:30 local
    // The way back has to add the same 90 minutes that the local reading took off.
    EXPECT_EQ(fromLocalTicks(rt, ticks), t);
    EXPECT_FALSE(fromLocalTicks(rt, -1));
    EXPECT_FALSE(fromLocalTicks(rt, 0));  // year one is beyond the wall clock's reach
}

TEST(LocalTime, TheRoundTripFormKeepsTheOffsetAndSevenFractionDigits) {
    Runtime rt;
    fixUtcOffset(rt, std::chrono::minutes{330});
    const Instant t = *WallClock::parseIso8601("2026-12-23T10:00:00.25Z");
    // 330 minutes are 5:30, so 10:00 UTC reads 15:30, and .25 is padded to seven digits.
    EXPECT_EQ(roundTripText(rt, t), "2026-12-23T15:30:00.2500000+05:30");
    EXPECT_EQ(parseRoundTrip(roundTripText(rt, t)), t);

    // The refused rows have no offset, an eighth fraction digit, a day or hour that does not
    // exist, an offset or year out of range, or a trailing space.
    struct Case {
        const char* text;
        const char* utc;  // nullptr: refused
    } cases[] = {
        {"2026-12-23T10:00:00Z", "2026-12-23T10:00:00Z"},
        {"2026-12-23T10:00:00.5-01:00", "2026-12-23T11:00:00.5Z"},
        {"2026-12-23T10:00:00", nullptr},
        {"2026-12-23T10:00:00.12345678Z", nullptr},
        {"2026-02-30T10:00:00Z", nullptr},
        {"2026-12-23T24:00:00Z", nullptr},
        {"2026-12-23T10:00:00+15:00", nullptr},
        {"2026-12-23T10:00:00Z ", nullptr},
        {"9999-12-23T10:00:00Z", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parseRoundTrip(c.text);
        if (c.utc) EXPECT_EQ(parsed, WallClock::parseIso8601(c.utc));
        else EXPECT_FALSE(parsed);
    }
}

TEST(LocalTime, ClockPartsDropTheDaysAndTruncateTowardZero) {
    using namespace std::chrono;
    EXPECT_EQ(twoDigitClock(clockParts(hours{24} - milliseconds{500})), "23:59:59");
    EXPECT_EQ(twoDigitClock(clockParts(hours{25} + seconds{61})), "01:01:01");
    // Half a second below zero truncates to 0, not to -1, and 999 ms also gives 0. One full second
    // is the first value that counts as time left.
    EXPECT_TRUE(clockParts(-milliseconds{500}).allAtOrBelowZero());
    EXPECT_TRUE(clockParts(milliseconds{999}).allAtOrBelowZero());
    EXPECT_FALSE(clockParts(seconds{1}).allAtOrBelowZero());
}

}  // namespace
}  // namespace rr::game
