#pragma once
#include "engine/core/runtime.h"
#include "game/core/sound_manager.h"
#include "game/menus/settings_pages.h"

namespace rr::game::build {

/// The settings pages under a settings panel: a row of tabs (sound, controls, display, accessibility)
/// and the four pages, the sound page being the sound manager's settings group. The caller sets what
/// the back key does.
SettingsPages& settingsPages(Runtime& rt, GameObject& panel, SoundManager& sm);

}  // namespace rr::game::build
