#pragma once
#include "engine/core/runtime.h"

namespace rr::game {

/// The main menu: the showroom with the bike on its stand, the menu camera, and the canvas with the
/// main, garage, modes, levels, settings, store and exit panels, wired to `MainManager` and
/// `GarageManager`.
void buildMenuScene(Runtime& rt);

}  // namespace rr::game
