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
    TimePoint now() const { return std::chrono::time_point_cast<TimePoint::duration>(now_); }
    void set(TimePoint t) { now_ = t; }
    void advance(double seconds) { now_ += std::chrono::duration<double>(seconds); }
    /// Seconds since 1970-01-01 UTC.
    double unixSeconds() const;
    /// Parses "2026-12-23T10:00:00Z" (a trailing Z or +00:00, or no zone: UTC is assumed).
    static std::optional<TimePoint> parseIso8601(const std::string& text);
    static std::string formatIso8601(TimePoint t);

private:
    std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>> now_;
};

}  // namespace rr
