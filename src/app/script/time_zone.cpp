// The script form that fixes the device's time zone, `timezone +HH:MM|-HH:MM|local`: the reward timers
// store local times, so a script that reads them back fixes the zone to be the same on every machine.
#include <fmt/format.h>

#include "app/script/language.h"
#include "game/core/local_time.h"

namespace rr::app::script {

namespace {

/// "+05:30" as minutes east of UTC, "local" as nullopt; a LineError for anything else.
std::optional<std::chrono::minutes> zoneOf(const std::string& s) {
    if (s == "local") return std::nullopt;
    auto digit = [&](size_t at) { return s[at] >= '0' && s[at] <= '9'; };
    const bool form = s.size() == 6 && (s[0] == '+' || s[0] == '-') && digit(1) && digit(2) && s[3] == ':' &&
                      digit(4) && digit(5);
    const int h = form ? (s[1] - '0') * 10 + (s[2] - '0') : 0, m = form ? (s[4] - '0') * 10 + (s[5] - '0') : 0;
    if (!form || h > 14 || m > 59) throw LineError(fmt::format("'{}' is no time zone (+HH:MM, -HH:MM or local)", s));
    return std::chrono::minutes{(s[0] == '-' ? -1 : 1) * (h * 60 + m)};
}

Step parseTimeZone(Args& a, const Language&) {
    const std::optional<std::chrono::minutes> offset = zoneOf(a.next("a time zone").raw());
    a.end();
    return [offset](Context& ctx) { game::fixUtcOffset(ctx.rt(), offset); };
}

}  // namespace

void addTimeZoneForms(Language& lang) {
    lang.addCommand("timezone", parseTimeZone);
}

}  // namespace rr::app::script
