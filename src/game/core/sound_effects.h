#pragma once

namespace rr::game {

/// The sound manager's effect clips, numbered as scripts, buttons and scene objects play them.
enum class SoundEffect : int {
    Click = 0,
    Crash = 1,
    JumpA = 2,
    JumpB = 3,
    PropDestroyed = 4,
    Thud = 5,
    LevelClear = 6,
    FlipA = 7,
    FlipB = 8,
    Achievement = 9,
    Coin = 10,
    CountdownBeep = 11,
    Go = 12,
    Whoosh = 13,
    Stars = 14,
    Swish = 15,
    MedalBar = 16,
    Count = 17,
};

/// The clip name of an effect ("click", "crash", ...); "" for one out of range.
const char* soundEffectName(SoundEffect e);

}  // namespace rr::game
