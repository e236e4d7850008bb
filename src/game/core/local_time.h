#pragma once
// The device's local date and time as the reward timers store it: a count of 100-nanosecond ticks
// since 0001-01-01 00:00 of the local calendar, or a round-trip text with its offset from UTC
// ("2026-12-23T10:00:00.0000000+01:00"). The instant itself always comes from the runtime's wall clock.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/clock.h"

namespace rr {
class Runtime;
}

namespace rr::game {

using Instant = WallClock::TimePoint;

/// The device's offset from UTC at `t`: the system's time zone, or the one a test or script fixed.
std::chrono::minutes utcOffset(Runtime& rt, Instant t);
/// Fixes the offset for this runtime (nullopt: the system's zone again).
void fixUtcOffset(Runtime& rt, std::optional<std::chrono::minutes> offset);

/// Ticks of the local reading of `t`.
int64_t localTicks(Runtime& rt, Instant t);
/// The instant whose local reading is `ticks`; nullopt for a count before 0001 or beyond the wall
/// clock's reach (1678 to 2261).
std::optional<Instant> fromLocalTicks(Runtime& rt, int64_t ticks);

/// `t` in the round-trip form, local time with its offset.
std::string roundTripText(Runtime& rt, Instant t);
/// Reads the round-trip form back ("Z" or "+hh:mm"/"-hh:mm", one to seven fraction digits); nullopt
/// for anything else.
std::optional<Instant> parseRoundTrip(std::string_view text);

/// A span's hours, minutes and seconds within its day, truncated toward zero like the span itself:
/// -0.5 s is 0, 0, 0 and 25 h is 1, 0, 0.
struct ClockParts {
    int64_t hours = 0, minutes = 0, seconds = 0;
    bool allAtOrBelowZero() const { return hours <= 0 && minutes <= 0 && seconds <= 0; }
};
ClockParts clockParts(Instant::duration span);
/// "hh:mm:ss", two digits each.
std::string twoDigitClock(const ClockParts& p);

}  // namespace rr::game
