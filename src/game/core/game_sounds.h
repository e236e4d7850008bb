#pragma once
// The game's sounds are made in code: every effect, the engine loop and the music come from here.
#include <vector>

#include "engine/audio/clip_library.h"
#include "engine/core/runtime.h"
#include "game/core/sound_effects.h"

namespace rr::game {

inline constexpr const char* kEngineLoopClip = "engine_loop";
inline constexpr const char* kMusicLoopClip = "music_loop";

/// Makes the clip of an effect; nullptr for one out of range.
ClipPtr makeSoundEffect(SoundEffect e);
/// A seamless loop of an idling single-cylinder engine; the bike bends its pitch and volume.
ClipPtr makeEngineLoop();
/// A seamless loop of background music (a few bars of bass, lead and drums).
ClipPtr makeMusicLoop();

/// The runtime's clip library with the game's sounds in it: every effect under its name, the engine
/// loop and the music. The sounds are made once per process and added to a runtime when it first asks.
ClipLibrary& gameClips(Runtime& rt);
/// The effect clips in the order of SoundEffect, for a sound manager to play by number.
std::vector<ClipPtr> soundEffectClips(Runtime& rt);

}  // namespace rr::game
