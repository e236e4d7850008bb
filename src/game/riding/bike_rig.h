#pragma once
// Builds the player's bike: the main body and two wheel bodies on sprung joints, the rider with its
// targets, ragdoll and animator, the six bike looks, the engine loop and the exhaust flames, with the
// bike controller and its neighbours wired to them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/core/layers.h"
#include "game/riding/bike_tuning.h"

namespace rr {
class Material;
class Rigidbody;
class Animator;
class AudioSource;
}  // namespace rr

namespace rr::game {

class BikeController;
class BikeManager;
class RiderIK;
class FallImpact;
class PlayerBody;

/// The layers the wheel probes count as ground.
uint32_t groundMask();

/// What a scene builder wires to the level manager and the camera.
struct BikeRig {
    GameObject* root = nullptr;            // "bikebodyMain": the whole bike and rider
    GameObject* body = nullptr;            // "BikeBody": the main body, the camera's riding target
    Rigidbody* mainBody = nullptr;
    Rigidbody* backWheel = nullptr;
    Rigidbody* frontWheel = nullptr;
    BikeController* controller = nullptr;
    BikeManager* bikes = nullptr;
    FallImpact* fallImpact = nullptr;
    PlayerBody* playerBody = nullptr;
    GameObject* engineSound = nullptr;     // "EngineSound"
    AudioSource* engineSource = nullptr;
    GameObject* character = nullptr;       // "Character": the rider's pelvis, the camera's crash target
    GameObject* characterParent = nullptr; // "CharacterParent": the rider's targets on the bike
    GameObject* charactersHead = nullptr;  // "CharactersHead"
    GameObject* headReset = nullptr;       // "HeadReset"
    std::vector<Rigidbody*> ragdoll;       // kinematic while riding
    Animator* animator = nullptr;          // the character animator, with the "won" pose
    RiderIK* ik = nullptr;
};

/// Look `bike` (1 to 6) alone, with no physics: an object named `name` placed like the rig's main body
/// (its wheels standing on the parent's ground plane), with the body shell and forks on it and the
/// wheels where the rig's axles ride. With `alpha` below 1 the paint is see-through; every part is on
/// `layer`. With `every` given, all parts are drawn in that one material instead. The ghost riders, the
/// garage, the free-bike gift and the loading screen show these.
GameObject& buildBikeLook(Runtime& rt, Transform* parent, const std::string& name, int bike, const BikeTuning& t,
                          float alpha, int layer, std::shared_ptr<Material> every = nullptr);

/// Builds the rig at `position` (the back of the bike's wheels on the ground below it is up to the
/// caller) under `parent`. Call inside Runtime::batch so fields are set before the components wake.
BikeRig buildBikeRig(Runtime& rt, Transform* parent, Vec3 position, const BikeTuning& tuning);

}  // namespace rr::game
