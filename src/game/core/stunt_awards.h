#pragma once
// The player's lifetime stunt awards as the bike sees them: once it has counted a flip it asks whether
// an award is now due. The achievements live across runs and launches, so they answer beside the run,
// not as part of it; in a scene without them (the menu, a unit test of the bike) the ask is skipped.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class StuntAwards : public Component {
public:
    static inline Published<StuntAwards> current;

    /// A front flip was just counted into "FFCount".
    virtual void CheckForFrontFlips() = 0;
    /// A back flip was just counted into "BFCount".
    virtual void CheckForBackFlips() = 0;
};

}  // namespace rr::game
