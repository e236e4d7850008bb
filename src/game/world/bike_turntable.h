#pragma once
// A bike on show away from the course: a stand, a turntable turning slowly on it, and a camera of
// its own looking at the middle of it. The free-bike gift and the loading screen put bike looks on
// the turntable.
#include <string>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace rr::game {

struct BikeTurntable {
    GameObject* root = nullptr;       // at `position`, holding the rest
    GameObject* turntable = nullptr;  // what the looks go on, at the stand's height
    GameObject* camera = nullptr;     // clears to `background`, drawn over the cameras of lower depth
};

/// The camera looks from the front quarter, a little above, at `aim` on the turntable: the higher the
/// aim, the lower the bike sits in the picture.
/// The round stand a bike on show stands on, its top at the parent's origin.
GameObject& buildBikeStand(Runtime& rt, Transform* parent, const std::string& name);

BikeTurntable buildBikeTurntable(Runtime& rt, Transform* parent, const std::string& name, Vec3 position,
                                 const std::string& cameraName, Color background, Vec3 aim = {0, 0.5f, 0});

}  // namespace rr::game
