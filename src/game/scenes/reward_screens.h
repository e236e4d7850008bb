#pragma once
// The main menu's reward screens: the fortune wheel, the daily calendar with its button on the main
// panel, the listeners of the calendars' claims, and the store's reward popup.
#include "engine/core/runtime.h"

namespace rr::game {

class MainManager;

/// Builds them under `canvas` (the menu's canvas, its main panel already built) from data/menu, and
/// hands the menu controller the references it holds of them.
void buildRewardScreens(Runtime& rt, GameObject& canvas, MainManager& mm);

}  // namespace rr::game
