#pragma once
// The main menu's controller. For now only the value it hands the gameplay scene across the scene
// load lives here; the menu grows the rest of it.
#include "engine/core/statics.h"

namespace rr::game {

class MainManager {
public:
    /// Tournament last opened from the menu; reported with the tournament's start and end.
    static inline Static<int> TouenmentRound{0};
};

}  // namespace rr::game
