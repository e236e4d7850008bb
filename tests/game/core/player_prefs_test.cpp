/*
 * Pins down the names under which progress is stored and how PlayerPrefs finds its store. The key
 * tests compare the constants and the numbered keys with literal text, and the mode test reads
 * back what a choice writes. The last test follows PlayerPrefs as it moves from a session's own
 * store to one handed to GamePlatform, and then to a new Runtime.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "platform/prefs/memory_store.h"

namespace rr::game {
namespace {

TEST(PrefKeys, SharedConstantsAreTheStoredKeyNames) {
    // Saved progress is found by these exact strings, so changing one would orphan the values
    // already stored under it. The constants' names are no guide: the campaign's keys are stored
    // without any prefix.
    const std::pair<std::string_view, std::string_view> table[] = {
        {PrefKeys::_COINS_PP, "Coins"},
        {PrefKeys::_CURRENT_MODE_PP, "CurrentMode"},
        {PrefKeys::_TOURNAMENT_MODE_PP, "TournamentMode"},
        {PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, "UnlockedLevels"},
        {PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP, "CurrentLevel"},
        {PrefKeys::_TIME_UNLOCKED_LEVELS_PP, "TimeUnlockedLevels"},
        {PrefKeys::_TIME_CURRENT_LEVEL_PP, "TimeCurrentLevel"},
        {PrefKeys::_TOURNAMENT_UNLOCKED_LEVELS_PP, "UnlockedTournament"},
        {PrefKeys::_TOURNAMENT_CURRENT_LEVEL_PP, "CurrentTournament"},
        {PrefKeys::_DIFFICULT_UNLOCKED_LEVELS_PP, "DifficultUnlockedLevels"},
        {PrefKeys::_DIFFICULT_CURRENT_LEVEL_PP, "DifficultCurrentLevel"},
        {PrefKeys::_CURRENT_BIKE_PP, "CurrentBike"},
        {PrefKeys::_BIKE_LOCK_PP, "BikeLock"},
    };
    for (auto [constant, key] : table) EXPECT_EQ(constant, key);
}

TEST(PrefKeys, NumberedKeysAreDecimalWithoutPadding) {
    EXPECT_EQ(bikeLockKey(1), "BikeLock1");
    EXPECT_EQ(bikeLockKey(6), "BikeLock6");
    EXPECT_EQ(numberedKey("BikeLock", 10), "BikeLock10");
    EXPECT_EQ(numberedKey("BikeLock", 0), "BikeLock0");
}

// A tournament chosen once must not make a later classic choice a tournament.
TEST(ModeChoice, StoresTheModeItsLevelAndWhetherItIsATournament) {
    platform::MemoryPreferenceStore store;
    mode::storeChoice(store, mode::kTournament, 2);
    EXPECT_EQ(store.getInt(PrefKeys::_CURRENT_MODE_PP, 0), mode::kTournament);
    EXPECT_EQ(store.getInt(PrefKeys::_TOURNAMENT_CURRENT_LEVEL_PP, 0), 2);
    EXPECT_EQ(store.getInt(PrefKeys::_TOURNAMENT_MODE_PP, 0), 1);
    mode::storeChoice(store, mode::kClassic, 7);
    // The level goes under the key of the chosen mode: 2 went to the tournament's key, and 7 goes
    // to the campaign's.
    EXPECT_EQ(store.getInt(PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP, 0), 7);
    // The fallback is 1, so a missing key would fail here: the classic choice has to write a 0.
    EXPECT_EQ(store.getInt(PrefKeys::_TOURNAMENT_MODE_PP, 1), 0);
}

TEST(PlayerPrefs, ResolvesThroughTheCurrentRuntime) {
    // Declared outside the scope because the Runtime is given only its address, and because it is
    // read after that Runtime is gone.
    platform::MemoryPreferenceStore store;
    {
        Runtime rt;
        // Nothing set: the session runs on a store of its own.
        PlayerPrefs::SetInt(PrefKeys::_COINS_PP, 5);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 5);
        EXPECT_FALSE(store.hasKey("Coins"));

        GamePlatform::current().setPrefs(&store);
        // The 5 stored earlier stays behind in the session's own store, so the new one has no
        // coins and the fallback 3 is returned.
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP, 3), 3);
        PlayerPrefs::SetInt(PrefKeys::_COINS_PP, 400);
        PlayerPrefs::SetString("LastFreeTurnTimeTicks", "42");
        EXPECT_TRUE(PlayerPrefs::HasKey("LastFreeTurnTimeTicks"));
        PlayerPrefs::DeleteKey("LastFreeTurnTimeTicks");
        EXPECT_EQ(PlayerPrefs::GetString("LastFreeTurnTimeTicks", "none"), "none");
        PlayerPrefs::Save();
    }
    // Read from the store directly, which shows that the value went there and outlived the
    // Runtime.
    EXPECT_EQ(store.getInt("Coins"), 400);
    {
        Runtime fresh;
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 0) << "a new runtime starts from nothing";
    }
}

}  // namespace
}  // namespace rr::game
