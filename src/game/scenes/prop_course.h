#pragma once
// A short straight course that shows every kind of course prop in turn, ridden by a stand-in rider at
// a steady speed: for looking at the props in the front end and for exercising them on real triggers.
#include "engine/core/runtime.h"

namespace rr::game {

class EnvironmentManager;
class DestroyableBox;

struct PropCourse {
    GameObject* rider = nullptr;         // tagged "FrontWheel", with a "Player" body part
    GameObject* camera = nullptr;        // chase camera with the grey pass
    GameObject* flameThrower = nullptr;  // switched on by a zone; spins and flames when it is
    DestroyableBox* crate = nullptr;
    GameObject* fallingBall = nullptr;
    GameObject* glassWall = nullptr;
    EnvironmentManager* environment = nullptr;
};

/// Builds the course at the scene root. The world starts grey when the stored classic level is 8, as in
/// the game; the colour-return zone is near the end.
PropCourse buildPropCourse(Runtime& rt);

}  // namespace rr::game
