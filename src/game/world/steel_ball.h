#pragma once
// The difficult mode's steel ball: carried in a chamber on the bike, whose guards close while the ball
// sits in it; the ball touching anything but the bike and rider loses the run.
#include "engine/core/object.h"

namespace rr {
class Rigidbody;
}

namespace rr::game {

class SteelBallCamera;

/// On the bike's ball holder; its trigger volume is the chamber.
class CheckForSteelBall : public Component {
    RR_COMPONENT(CheckForSteelBall)
public:
    /// The ball is known by this object name, not by a tag.
    static constexpr std::string_view kBallName = "Steel Ball";

    bool isBallInChamber = false;
    Ref<GameObject> RightCurves, LeftCurves;
    Ref<Rigidbody> SteelRigidBody;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

protected:
    void update() override;
};

/// On the ball itself.
class SteelBall : public Component {
    RR_COMPONENT(SteelBall)
public:
    void onCollisionEnter(const Collision& c) override;
};

/// What the level manager's difficult-mode fields point at.
struct SteelBallRig {
    GameObject* MetalBall = nullptr;  // the ball's object, named "Steel Ball"
    GameObject* BallBalancer = nullptr;
    Rigidbody* Steelball = nullptr;
    GameObject* BallSpawnPosition = nullptr;
    GameObject* SteelBall_Camera = nullptr;
};

/// Builds the ball carrier on `bikeBody` (the bike's main physics body) and the ball resting in it.
/// The ball is a free body, so it lives under `ballParent` (a course root, or the scene root when null)
/// rather than under the bike, which would drag it along. With `camera`, also the group camera
/// "SteelBall_Camera" that keeps the bike and the ball in view.
SteelBallRig buildSteelBallRig(Runtime& rt, GameObject& bikeBody, Transform* ballParent = nullptr, bool camera = true);

}  // namespace rr::game
