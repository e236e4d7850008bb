#pragma once
// Switching referenced parts of a scene on and off, where a part may be missing.
#include "engine/core/object.h"

namespace rr::game {

/// Switches a referenced object on or off; an unset reference is a part the scene does without.
inline void show(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
template <class C>
void show(const Ref<C>& c, bool on) {
    if (c) c->gameObject().setActive(on);
}

/// Switches a referenced object off and on again, which plays its animation, particles or timer from
/// the start.
inline void replay(const Ref<GameObject>& go) {
    show(go, false);
    show(go, true);
}

}  // namespace rr::game
