#pragma once
// Mode numbers, course counts and scene build indices shared by the menu, the loading scene and the
// gameplay scene.
#include <string_view>

#include "game/core/pref_keys.h"

namespace rr::game {

namespace mode {
inline constexpr int kClassic = 1;
inline constexpr int kTime = 2;
inline constexpr int kTournament = 3;
inline constexpr int kDifficult = 4;

/// Courses each mode's level list is expected to hold.
inline constexpr int kClassicLevels = 40;
inline constexpr int kTimeLevels = 40;
inline constexpr int kTournaments = 3;
inline constexpr int kDifficultLevels = 20;

/// The stored current-level key of a mode; empty for an unknown mode.
constexpr std::string_view currentLevelKey(int m) {
    switch (m) {
        case kClassic: return PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP;
        case kTime: return PrefKeys::_TIME_CURRENT_LEVEL_PP;
        case kTournament: return PrefKeys::_TOURNAMENT_CURRENT_LEVEL_PP;
        case kDifficult: return PrefKeys::_DIFFICULT_CURRENT_LEVEL_PP;
        default: return {};
    }
}
/// The stored unlocked-level key of a mode; empty for an unknown mode.
constexpr std::string_view unlockedLevelKey(int m) {
    switch (m) {
        case kClassic: return PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP;
        case kTime: return PrefKeys::_TIME_UNLOCKED_LEVELS_PP;
        case kTournament: return PrefKeys::_TOURNAMENT_UNLOCKED_LEVELS_PP;
        case kDifficult: return PrefKeys::_DIFFICULT_UNLOCKED_LEVELS_PP;
        default: return {};
    }
}
/// Stores mode `m` and its level `level` as the ones to play next, and whether that is a tournament,
/// as choosing them in the menu does. `Store` is any preference store.
template <class Store>
void storeChoice(Store& prefs, int m, int level) {
    prefs.setInt(PrefKeys::_CURRENT_MODE_PP, m);
    prefs.setInt(currentLevelKey(m), level);
    prefs.setInt(PrefKeys::_TOURNAMENT_MODE_PP, m == kTournament ? 1 : 0);
}
}  // namespace mode

namespace scene {
/// Build indices of the game's scenes, in the order a session goes through them.
enum Index : int { kSplash = 0, kMenu = 1, kLoading = 2, kGameplay = 3, kCount };
}  // namespace scene

/// Time scales of the game: menus and leaving run at 1, riding a little faster.
inline constexpr double kMenuTimeScale = 1.0;
inline constexpr double kRideTimeScale = 1.2;

}  // namespace rr::game
