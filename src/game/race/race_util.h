#pragma once
// Small helpers the race components share.
#include "engine/core/object.h"
#include "game/core/sound_effects.h"

namespace rr::game {

/// Switches a referenced object on or off; an unset reference is a part the scene does without.
inline void show(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
template <class C>
void show(const Ref<C>& c, bool on) {
    if (c) c->gameObject().setActive(on);
}

/// Plays effect clip `index` through the scene's sound manager, when the scene has one.
void playSound(int index);
inline void playSound(SoundEffect e) { playSound(int(e)); }

}  // namespace rr::game
