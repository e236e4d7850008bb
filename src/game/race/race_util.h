#pragma once
// Small helpers the race components share.
#include "game/core/show.h"

namespace rr::game {

/// Plays effect clip `index` through the scene's sound manager, when the scene has one.
void playSound(int index);

}  // namespace rr::game
