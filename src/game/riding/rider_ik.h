#pragma once
// The rider's body on the bike. Each frame the visible parts (which are also the ragdoll's bodies) are
// placed to reach the hip, hand and foot targets that ride with the bike: the hips sit on the hip
// target, a straight spine leans toward the bars, and each arm and leg bends at one joint to reach its
// target. Switching RiderIK off hands the body to the character animator's pose (the "won" pose);
// while the ragdoll is loose nothing places the parts.
#include <array>
#include <vector>

#include "engine/core/object.h"

namespace rr {
class Rigidbody;
class Joint;
}

namespace rr::game {

/// The places a body pose reaches for, in world space.
struct RiderGoals {
    Vec3 hips, leftHand, rightHand, leftFoot, rightFoot;
    Vec3 up{0, 1, 0}, forward{0, 0, 1};  // the bike's axes: spine and joint bends follow them
};

/// Where a two-segment limb from `root` bends to put its end on `target` (or as near as its reach
/// allows), bending toward `pole`. Returns the middle joint; `end` receives the reached end.
Vec3 solveTwoBone(Vec3 root, Vec3 target, float upperLength, float lowerLength, Vec3 pole, Vec3& end);

class RiderIK : public Component {
    RR_COMPONENT(RiderIK)
public:
    // Targets that ride with the bike; the bike controller moves MainbodyTarget as the rider leans.
    Ref<GameObject> MainbodyTarget, LeftHandTarget, RightHandTarget, LeftFootTarget, RightFootTarget;
    // The reference frame of the seat (the bike's body).
    Ref<GameObject> BikeFrame;

    // Body parts, each a ragdoll body whose local z runs along the part.
    Ref<GameObject> Pelvis, Chest, Head;
    Ref<GameObject> LeftUpperArm, LeftForearm, RightUpperArm, RightForearm;
    Ref<GameObject> LeftThigh, LeftShin, RightThigh, RightShin;

    float spineLength = 0.5f, neckLength = 0.28f;
    float upperArmLength = 0.3f, forearmLength = 0.3f;
    float thighLength = 0.42f, shinLength = 0.42f;
    float shoulderHalfWidth = 0.18f, hipHalfWidth = 0.11f;

    /// Places every part for `g`.
    void solve(const RiderGoals& g);
    /// The goals of the current targets.
    RiderGoals targetGoals() const;
    /// Whether the ragdoll is loose (its pelvis body simulated): then the parts are left alone.
    bool ragdollLoose() const;

protected:
    void fixedUpdate() override;
    void lateUpdate() override;

private:
    void placeSegment(const Ref<GameObject>& part, Vec3 from, Vec3 to, Vec3 up);
    int stepsSincePlaced_ = 0;
};

/// The ragdoll's joints, built only while the ragdoll is loose: between kinematic parts they hold
/// nothing and would still cost the solver every step.
class RagdollJoints : public Component {
    RR_COMPONENT(RagdollJoints)
public:
    Ref<Rigidbody> pelvis;
    std::vector<Ref<Joint>> joints;

protected:
    void start() override;
    void fixedUpdate() override;

private:
    void apply(bool loose);
    bool loose_ = true;
};

/// Keeps the rider in the character animator's pose while RiderIK is off: the animator moves the pose
/// markers (PoseHips and the hand and foot markers), this places the body on them.
class RiderPose : public Component {
    RR_COMPONENT(RiderPose)
public:
    Ref<RiderIK> ik;
    Ref<GameObject> PoseHips, PoseLeftHand, PoseRightHand, PoseLeftFoot, PoseRightFoot;

protected:
    void lateUpdate() override;
};

}  // namespace rr::game
