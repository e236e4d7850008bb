/*
 * Keeps time as whole clock ticks plus a carried fraction, and converts time points to and from
 * ISO 8601 text in UTC. advance updates both parts and unixSeconds adds them together again; the
 * two text functions use no clock state.
 */
#include "engine/core/clock.h"

#include <cmath>
#include <cstdio>

namespace rr {

double WallClock::unixSeconds() const {
    return std::chrono::duration<double>(now_.time_since_epoch()).count() +
           carry_ * std::chrono::duration<double>(TimePoint::duration(1)).count();
}

void WallClock::advance(double seconds) {
    using Tick = TimePoint::duration;
    // The leftover joins the next step: 1.4 ticks twice moves 1 and carries 0.4, then makes 1.8,
    // moves 2 and carries -0.2.
    double ticks = seconds / std::chrono::duration<double>(Tick(1)).count() + carry_;
    double whole = std::round(ticks);
    carry_ = ticks - whole;
    now_ += Tick(static_cast<Tick::rep>(whole));
}

std::optional<WallClock::TimePoint> WallClock::parseIso8601(const std::string& text) {
    int y, mo, d, h = 0, mi = 0;
    double s = 0;
    char tail[16] = {0};
    // sscanf returns the number of fields filled: 3 for a bare date, 6 with a full time, 7 with a
    // zone after it.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%15s", &y, &mo, &d, &h, &mi, &s, tail);
    if (n < 3) return std::nullopt;
    // Text that stops matching after the date would otherwise lose its time unnoticed; "2026-12-23
    // 10:00" is refused here.
    if (n == 3 && text.size() != 10) return std::nullopt;
    std::string zone = tail;
    if (!(zone.empty() || zone == "Z" || zone == "+00:00")) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{unsigned(mo)},
                                    std::chrono::day{unsigned(d)}};
    // The clock counts nanoseconds from 1970, which reach from 1677 to 2262.
    if (!ymd.ok() || y < 1678 || y > 2261 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s >= 61)
        return std::nullopt;
    auto t = std::chrono::sys_days{ymd} + std::chrono::hours{h} + std::chrono::minutes{mi} +
             std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(s));
    return std::chrono::time_point_cast<TimePoint::duration>(t);
}

std::string WallClock::formatIso8601(TimePoint t) {
    // floor rather than truncation, so a time before 1970 falls in its own day with a time of day
    // that is not negative.
    auto days = std::chrono::floor<std::chrono::days>(t);
    std::chrono::year_month_day ymd{days};
    std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(t - days)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    return buf;
}

}  // namespace rr
