#pragma once
// Small helpers the race components share.
#include "game/core/show.h"
#include "game/core/sound_effects.h"

namespace rr::game {

/// Plays effect clip `index` through the scene's sound manager, when the scene has one.
void playSound(int index);
inline void playSound(SoundEffect e) { playSound(int(e)); }

}  // namespace rr::game
