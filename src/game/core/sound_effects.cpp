/*
 * Finds an effect's clip name by using the enum's value as a table index.
 */
#include "game/core/sound_effects.h"

namespace rr::game {

const char* soundEffectName(SoundEffect e) {
    // The order must follow SoundEffect's numbers: JumpB is 3, so "jump_b" is the fourth entry.
    static constexpr const char* kNames[int(SoundEffect::Count)] = {
        "click",  "crash",       "jump_a", "jump_b",         "prop_destroyed", "thud",   "level_clear", "flip_a",
        "flip_b", "achievement", "coin",   "countdown_beep", "go",             "whoosh", "stars",       "swish",
        "medal_bar"};
    const int i = int(e);
    return i >= 0 && i < int(SoundEffect::Count) ? kNames[i] : "";
}

}  // namespace rr::game
