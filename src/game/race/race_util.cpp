/*
 * Forwards a clip index to the published sound manager, if any.
 */
#include "game/race/race_util.h"

#include "game/menus/sound_manager.h"

namespace rr::game {

void playSound(int index) {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayAudio(index);
}

}  // namespace rr::game
