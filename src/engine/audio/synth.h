#pragma once
// The game's sounds are made in code: every effect, the engine loop and the music come from here.
#include "engine/audio/clip.h"

namespace rr::synth {

/// Effect indexes the sound manager plays by number.
enum Effect : int {
    kClick = 0,
    kCrash = 1,
    kJumpA = 2,
    kJumpB = 3,
    kPropDestroyed = 4,
    kThud = 5,
    kLevelClear = 6,
    kFlipA = 7,
    kFlipB = 8,
    kAchievement = 9,
    kCoin = 10,
    kCountdownBeep = 11,
    kGo = 12,
    kWhoosh = 13,
    kStars = 14,
    kSwish = 15,
    kMedalBar = 16,
    kEffectCount = 17,
};

/// The clip's name for an effect index ("click", "crash", ...); "" out of range.
const char* effectName(int index);
/// Makes the clip of an effect index; nullptr out of range.
ClipPtr makeEffect(int index);
/// A seamless loop of an idling single-cylinder engine; the bike bends its pitch and volume.
ClipPtr makeEngineLoop();
/// A seamless loop of background music (a few bars of bass, lead and drums).
ClipPtr makeMusicLoop();

}  // namespace rr::synth
