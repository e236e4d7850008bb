#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace rr {

/// The wall clock that calendars and timers read. It advances with the real frame time the host hands
/// the runtime, and can be set or moved by tests and scripts, so nothing in the game reads the system
/// clock directly.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    WallClock() : now_(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}) {}
    TimePoint now() const { return now_; }
    void set(TimePoint t) {
        now_ = t;
        carry_ = 0;
    }
    void advance(double seconds);
    /// Seconds since 1970-01-01 UTC.
    double unixSeconds() const;
    /// Parses "2026-12-23T10:00:00Z" (a trailing Z or +00:00, or no zone: UTC is assumed).
    static std::optional<TimePoint> parseIso8601(const std::string& text);
    static std::string formatIso8601(TimePoint t);

private:
    // Whole ticks plus the fraction left over, so thousands of frame deltas add up to exactly the time
    // they span (a double of seconds since 1970 lost a tick a frame and read 1.99999 s after 2 s).
    TimePoint now_;
    double carry_ = 0;  // in ticks, within half a tick
};

}  // namespace rr
