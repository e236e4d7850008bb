#pragma once
#include "engine/core/runtime.h"
#include "game/core/sound_manager.h"

namespace rr::game::build {

/// The "SoundManager" object of a scene with sound: its effect source, the numbered effect clips and
/// the looping "Music". Its settings controls are added with soundSettings where a scene shows them.
SoundManager& soundManager(Runtime& rt);

/// The settings group of a sound manager under `parent`: the two volume sliders (0 to 10, whole
/// numbers) and the on/off switch buttons, bound to the manager's handlers and wired into it.
GameObject& soundSettings(Runtime& rt, GameObject& parent, SoundManager& sm);

}  // namespace rr::game::build
