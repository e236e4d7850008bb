#pragma once
// The game's funnel logger, `VersionCode`, is a service above every screen that reports to it; a
// screen reports a step by the logger's operation name. Without the logger in the scene nothing is
// reported.
#include <optional>
#include <string_view>

#include "engine/core/runtime.h"
#include "engine/core/statics.h"
#include "game/core/modes.h"

namespace rr::game {

inline void reportVersionCode(Runtime& rt, std::string_view op, const std::optional<Value>& arg = std::nullopt) {
    if (GameObject* logger = rt.find("VersionCode")) rt.call(*logger, op, arg);
}

/// The version number the logger writes into event names from now on (the ads set it from remote
/// configuration each time they initialise).
inline void setVersionCode(Runtime& rt, float version) {
    GameObject* logger = rt.find("VersionCode");
    if (!logger) return;
    for (const auto& c : logger->components())
        if (const FieldDesc* f = c->classDesc().field("_CurrentVersionCode"); f && f->set) f->set(*c, Value(version));
}

/// The tournament last opened from the menu (the main menu's `TouenmentRound`): a tournament's start and
/// end events carry it, also after the next-tournament button has moved on.
inline Static<int> menuTournamentRound{0};

/// The start or end event of a level of mode `m`: `level`, or in a tournament the one chosen in the menu.
/// Nothing for a mode the game does not have.
inline void reportLevelProgress(Runtime& rt, bool start, int m, int level) {
    static constexpr const char* kStarts[] = {"ClassicLevelStart", "TimeLevelStart", "TournamnentLevelStart",
                                              "DifficultLevelStart"};
    static constexpr const char* kEnds[] = {"ClassicLevelEnd", "TimeLevelEnd", "TournamnentLevelEnd",
                                            "DifficultLevelEnd"};
    if (m < mode::kClassic || m > mode::kDifficult) return;
    const char* op = (start ? kStarts : kEnds)[m - mode::kClassic];
    reportVersionCode(rt, op, Value(m == mode::kTournament ? menuTournamentRound.get() : level));
}

}  // namespace rr::game
