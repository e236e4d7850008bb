/*
 * Forwards each static call to the preference store of the current runtime's GamePlatform. Nothing
 * is cached here, so values and defaults pass straight through.
 */
#include "game/core/player_prefs.h"

#include "game/core/game_platform.h"

namespace rr::game {

namespace {
// Looked up again on every call, because a kept reference would outlive a store replaced through
// setPrefs or a change of runtime.
platform::PreferenceStore& store() { return GamePlatform::current().prefs(); }
}  // namespace

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t def) { return store().getInt(key, def); }
void PlayerPrefs::SetInt(std::string_view key, int32_t value) { store().setInt(key, value); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) { return store().getString(key, def); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { store().setString(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return store().hasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { store().deleteKey(key); }
void PlayerPrefs::DeleteAll() { store().deleteAll(); }
void PlayerPrefs::Save() { store().flush(); }

}  // namespace rr::game
