/*
 * Converts between instants and local time in two stored forms: a count of 100-nanosecond ticks
 * since year 1, and a date text with seven decimals and a UTC offset. Both writers and
 * fromLocalTicks take the offset from utcOffset, where a zone fixed for the runtime goes before
 * the platform's. parseRoundTrip uses the offset in the text instead, so its result doesn't depend
 * on the zone. Readers return nothing for input that is malformed or outside the clock's range.
 */
#include "game/core/local_time.h"

#include <charconv>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/runtime.h"

namespace rr::game {

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
// 0001-01-01 to 1970-01-01 in ticks.
constexpr int64_t kTicksAt1970 = 621'355'968'000'000'000;

/// The zone a test or script fixed for its runtime.
struct FixedZone : RuntimeService {
    explicit FixedZone(Runtime&) {}
    // Empty differs from zero: zero fixes UTC, empty leaves the choice to the platform.
    std::optional<std::chrono::minutes> offset;
};

// Signed 64-bit nanoseconds around 1970 run from September 1677 to April 2262; these are the whole
// years inside that span.
bool withinClock(std::chrono::year y) { return y >= std::chrono::year{1678} && y <= std::chrono::year{2261}; }

/// Reads exactly `n` digits at `at`.
std::optional<int> digits(std::string_view s, size_t at, size_t n) {
    if (at + n > s.size()) return std::nullopt;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::chrono::minutes utcOffset(Runtime& rt, Instant t) {
    if (auto* fixed = rt.findService<FixedZone>(); fixed && fixed->offset) return *fixed->offset;
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    if (!localtime_r(&secs, &local)) return std::chrono::minutes{0};
    // tm_gmtoff is in seconds east of UTC, daylight saving included: 7200 gives 120 minutes.
    return std::chrono::minutes{local.tm_gmtoff / 60};
}

void fixUtcOffset(Runtime& rt, std::optional<std::chrono::minutes> offset) {
    rt.service<FixedZone>().offset = offset;
}

// At the 1970 epoch with an offset of 60 minutes, this gives kTicksAt1970 plus 36,000,000,000.
// Flooring keeps times before 1970 in order: a nanosecond before the epoch falls in tick -1, not
// 0.
int64_t localTicks(Runtime& rt, Instant t) {
    auto reading = t.time_since_epoch() + utcOffset(rt, t);
    return std::chrono::floor<Ticks>(reading).count() + kTicksAt1970;
}

std::optional<Instant> fromLocalTicks(Runtime& rt, int64_t ticks) {
    // Zero is the start of year 1. With negatives gone, the subtraction below can't overflow
    // either.
    if (ticks < 0) return std::nullopt;
    // Bounds first: the reading must fit the clock's nanoseconds before it is turned into them.
    const auto reading = std::chrono::sys_time<Ticks>(Ticks(ticks - kTicksAt1970));
    if (!withinClock(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(reading)).year()))
        return std::nullopt;
    const Instant local = std::chrono::time_point_cast<Instant::duration>(reading);
    return local - utcOffset(rt, local);
}

// The offset is read once, so the clock reading and the suffix agree.
std::string roundTripText(Runtime& rt, Instant t) {
    const std::chrono::minutes offset = utcOffset(rt, t);
    const auto reading = std::chrono::time_point_cast<Ticks>(t + offset);
    const auto day = std::chrono::floor<std::chrono::days>(reading);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{reading - day};
    const int64_t fraction = (hms.subseconds()).count();
    // The sign is written apart from the digits, since an offset of -30 minutes has zero hours and
    // would lose it: -210 becomes -03:30.
    const int64_t off = offset.count();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}{}{:02}:{:02}", int(ymd.year()),
                       unsigned(ymd.month()), unsigned(ymd.day()), hms.hours().count(), hms.minutes().count(),
                       hms.seconds().count(), fraction, off < 0 ? '-' : '+', std::abs(off) / 60, std::abs(off) % 60);
}

std::optional<Instant> parseRoundTrip(std::string_view s) {
    auto y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2), h = digits(s, 11, 2),
         mi = digits(s, 14, 2), sec = digits(s, 17, 2);
    // The digit checks come first: once the seconds are read, the text has at least 19 characters
    // and the separators can be indexed.
    if (!y || !mo || !d || !h || !mi || !sec || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':')
        return std::nullopt;
    size_t at = 19;
    int64_t fraction = 0;
    if (at < s.size() && s[at] == '.') {
        // Counts up to eight digits so that an eighth is noticed and refused, not left over for
        // the offset.
        size_t n = 0;
        while (at + 1 + n < s.size() && n < 8 && s[at + 1 + n] >= '0' && s[at + 1 + n] <= '9') ++n;
        if (n == 0 || n > 7) return std::nullopt;
        fraction = *digits(s, at + 1, n);
        // Pads to seven places, so ".5" becomes 5,000,000 ticks, half a second.
        for (size_t k = n; k < 7; ++k) fraction *= 10;
        at += 1 + n;
    }
    std::chrono::minutes offset{0};
    if (s.substr(at) == "Z") {
        at += 1;
    } else {
        auto oh = digits(s, at + 1, 2), om = digits(s, at + 4, 2);
        // The length test stands before the indexing, so a text that ends without an offset is
        // refused before s[at] is read.
        if (at + 6 != s.size() || (s[at] != '+' && s[at] != '-') || s[at + 3] != ':' || !oh || !om || *oh > 14 ||
            *om > 59)
            return std::nullopt;
        offset = std::chrono::minutes{(s[at] == '-' ? -1 : 1) * (*oh * 60 + *om)};
        at += 6;
    }
    if (at != s.size()) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{*y}, std::chrono::month{unsigned(*mo)},
                                          std::chrono::day{unsigned(*d)}};
    // ok() turns away dates such as 30 February, and the year is checked before the cast to the
    // clock's finer unit could overflow.
    if (!ymd.ok() || !withinClock(ymd.year()) || *h > 23 || *mi > 59 || *sec > 59) return std::nullopt;
    const auto reading = std::chrono::sys_days{ymd} + std::chrono::hours{*h} + std::chrono::minutes{*mi} +
                         std::chrono::seconds{*sec} + Ticks{fraction};
    return std::chrono::time_point_cast<Instant::duration>(reading - offset);
}

// Whole days drop out: 90,061 seconds (25:01:01) gives 1, 1, 1. A negative span gives parts that
// are negative or zero.
ClockParts clockParts(Instant::duration span) {
    const int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(span).count();  // toward zero
    return {secs / 3600 % 24, secs / 60 % 60, secs % 60};
}

std::string twoDigitClock(const ClockParts& p) {
    return fmt::format("{:02}:{:02}:{:02}", p.hours, p.minutes, p.seconds);
}

}  // namespace rr::game
