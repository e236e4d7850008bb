#pragma once
// The gameplay scene's replay pieces: the recorder of every ride, and the own-best ghost with its
// split and best-time texts on the riding display.
#include <vector>

#include "engine/core/runtime.h"

namespace rr::game {

struct BikeRig;
struct BikeTuning;
class CourseSlot;
struct LevelEndUi;

/// The recorder of the ride of `rig` on whichever of `slots` is built, and the WATCH REPLAY buttons of
/// the level-end screens `end` (a replay being watched has none).
void buildReplayRecorder(Runtime& rt, Transform* parent, const BikeRig& rig, const std::vector<CourseSlot*>& slots,
                         const LevelEndUi& end);
/// The own-best ghost under `parent`, its texts on the riding display `hud`.
void buildOwnBestGhost(Runtime& rt, Transform* parent, GameObject& hud, const BikeTuning& tuning);

}  // namespace rr::game
