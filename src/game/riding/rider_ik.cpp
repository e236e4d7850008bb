/*
 * Poses the rider by placing separate body parts between computed points. targetGoals collects
 * where hips, hands and feet should be, and solve lays out the spine and then each limb through
 * solveTwoBone. RiderIK does this while the pelvis body is kinematic; RiderPose runs the same
 * solve on its own goals while RiderIK is disabled. Once the pelvis stops being kinematic both
 * leave the parts alone, and RagdollJoints enables the joints at its next fixed step.
 */
#include "game/riding/rider_ik.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"

namespace rr::game {

RR_DESCRIBE(RiderIK, Component) {
    d.ref("MainbodyTarget", &RiderIK::MainbodyTarget)
        .ref("LeftHandTarget", &RiderIK::LeftHandTarget)
        .ref("RightHandTarget", &RiderIK::RightHandTarget)
        .ref("LeftFootTarget", &RiderIK::LeftFootTarget)
        .ref("RightFootTarget", &RiderIK::RightFootTarget)
        .ref("BikeFrame", &RiderIK::BikeFrame)
        .ref("Pelvis", &RiderIK::Pelvis)
        .ref("Chest", &RiderIK::Chest)
        .ref("Head", &RiderIK::Head)
        .ref("LeftUpperArm", &RiderIK::LeftUpperArm)
        .ref("LeftForearm", &RiderIK::LeftForearm)
        .ref("RightUpperArm", &RiderIK::RightUpperArm)
        .ref("RightForearm", &RiderIK::RightForearm)
        .ref("LeftThigh", &RiderIK::LeftThigh)
        .ref("LeftShin", &RiderIK::LeftShin)
        .ref("RightThigh", &RiderIK::RightThigh)
        .ref("RightShin", &RiderIK::RightShin);
}

RR_DESCRIBE(RiderPose, Component) {
    d.ref("ik", &RiderPose::ik)
        .ref("PoseHips", &RiderPose::PoseHips)
        .ref("PoseLeftHand", &RiderPose::PoseLeftHand)
        .ref("PoseRightHand", &RiderPose::PoseRightHand)
        .ref("PoseLeftFoot", &RiderPose::PoseLeftFoot)
        .ref("PoseRightFoot", &RiderPose::PoseRightFoot);
}

RR_DESCRIBE(RagdollJoints, Component) { d.ref("pelvis", &RagdollJoints::pelvis).ref("joints", &RagdollJoints::joints); }

// Applied without comparing to loose_, so the joints match the pelvis from the start whatever
// state they were built in.
void RagdollJoints::start() { apply(pelvis && !pelvis->isKinematic()); }

void RagdollJoints::fixedUpdate() {
    bool loose = pelvis && !pelvis->isKinematic();
    if (loose != loose_) apply(loose);
}

void RagdollJoints::apply(bool loose) {
    loose_ = loose;
    for (auto& j : joints)
        if (j) j->setEnabled(loose);
}

// Finds the middle joint of a two-part limb by the law of cosines and returns it; end receives the
// point actually reached, which is not the target when that is out of range. With lengths 3 and 4
// and a distance of 5, cosA is 0.6 and sinA 0.8, so the joint lies 1.8 along the line and 2.4 out
// toward the pole.
Vec3 solveTwoBone(Vec3 root, Vec3 target, float upperLength, float lowerLength, Vec3 pole, Vec3& end) {
    Vec3 toTarget = target - root;
    float dist = toTarget.length();
    // A target on the root gives no direction, so the pole stands in; the bend below then comes
    // out as zero and takes its fallback.
    Vec3 dir = dist > 1e-5f ? toTarget / dist : pole.normalized();
    // A limb can neither fold onto itself nor stretch past its length: clamp the reach a hair inside both.
    const float reach = upperLength + lowerLength;
    const float shortest = std::fabs(upperLength - lowerLength);
    // The lower bound also keeps the division by dist below away from zero when both lengths are
    // equal. Each length must be at least 0.0001, or the bounds cross, which std::clamp does not
    // allow.
    dist = std::clamp(dist, shortest + 1e-4f, reach - 1e-4f);
    end = root + dir * dist;

    // Takes out the part of the pole that runs along the limb, leaving the sideways direction to
    // bend in.
    Vec3 bend = pole - dir * dot(pole, dir);
    if (bend.length() < 1e-5f) {
        // The pole lies along the limb: bend toward any direction square to it.
        bend = cross(dir, std::fabs(dir.y) < 0.9f ? Vec3::up() : Vec3::right());
    }
    bend = bend.normalized();
    float cosA = (upperLength * upperLength + dist * dist - lowerLength * lowerLength) / (2 * upperLength * dist);
    // Rounding could carry cosA just past 1, and the square root below would then give NaN.
    cosA = std::clamp(cosA, -1.f, 1.f);
    float sinA = std::sqrt(1 - cosA * cosA);
    return root + dir * (upperLength * cosA) + bend * (upperLength * sinA);
}

namespace {
Vec3 worldOf(const Ref<GameObject>& go, Vec3 fallback) { return go ? go->transform().position() : fallback; }
}  // namespace

RiderGoals RiderIK::targetGoals() const {
    RiderGoals g;
    // Hips fall back to this object's own position, and hands and feet without a target fall back
    // to the hips. Without a BikeFrame, up and forward keep the defaults of RiderGoals.
    g.hips = worldOf(MainbodyTarget, transform().position());
    g.leftHand = worldOf(LeftHandTarget, g.hips);
    g.rightHand = worldOf(RightHandTarget, g.hips);
    g.leftFoot = worldOf(LeftFootTarget, g.hips);
    g.rightFoot = worldOf(RightFootTarget, g.hips);
    if (BikeFrame) {
        g.up = BikeFrame->transform().up();
        g.forward = BikeFrame->transform().forward();
    }
    return g;
}

bool RiderIK::ragdollLoose() const {
    Rigidbody* rb = Pelvis ? Pelvis->getComponent<Rigidbody>() : nullptr;
    return rb && !rb->isKinematic();
}

// Centres the part between the two points and turns its forward axis from one to the other. When
// the points nearly coincide it is still moved but keeps its old rotation.
void RiderIK::placeSegment(const Ref<GameObject>& part, Vec3 from, Vec3 to, Vec3 up) {
    if (!part) return;
    Vec3 along = to - from;
    Transform& t = part->transform();
    t.setPosition((from + to) * 0.5f);
    if (along.length() > 1e-5f) t.setRotation(Quat::lookRotation(along, up));
}

void RiderIK::solve(const RiderGoals& g) {
    const Vec3 up = g.up.normalized();
    const Vec3 fwd = g.forward.normalized();
    // Up and forward must not be parallel, or this cross product has no direction. With up on y
    // and forward on z it gives +x.
    const Vec3 right = cross(up, fwd).normalized();

    // The spine leans from straight up toward the bars, so the rider crouches as the bars come closer.
    Vec3 hands = (g.leftHand + g.rightHand) * 0.5f;
    // Halfway between up and the direction to the hands: hands straight ahead at hip height give a
    // lean of 45 degrees.
    Vec3 spineDir = (up + (hands - g.hips).normalized()).normalized();
    Vec3 chestTop = g.hips + spineDir * spineLength;
    // Pelvis, chest and head run end to end along the spine. They take fwd as their up hint
    // because the spine runs close to the bike's up, which would leave the roll poorly defined.
    placeSegment(Pelvis, g.hips - spineDir * 0.12f, g.hips + spineDir * 0.05f, fwd);
    placeSegment(Chest, g.hips + spineDir * 0.05f, chestTop, fwd);
    placeSegment(Head, chestTop, chestTop + spineDir * neckLength, fwd);

    // Elbows bend out and down, knees forward and out.
    auto limb = [&](const Ref<GameObject>& upper, const Ref<GameObject>& lower, Vec3 root, Vec3 target, float l1,
                    float l2, Vec3 pole) {
        Vec3 end;
        Vec3 mid = solveTwoBone(root, target, l1, l2, pole, end);
        placeSegment(upper, root, mid, up);
        placeSegment(lower, mid, end, up);
    };
    limb(LeftUpperArm, LeftForearm, chestTop - right * shoulderHalfWidth, g.leftHand, upperArmLength, forearmLength,
         -up - right * 0.5f);
    limb(RightUpperArm, RightForearm, chestTop + right * shoulderHalfWidth, g.rightHand, upperArmLength,
         forearmLength, -up + right * 0.5f);
    limb(LeftThigh, LeftShin, g.hips - right * hipHalfWidth, g.leftFoot, thighLength, shinLength,
         fwd - right * 0.3f);
    limb(RightThigh, RightShin, g.hips + right * hipHalfWidth, g.rightFoot, thighLength, shinLength,
         fwd + right * 0.3f);
}

// The parts are placed once a frame, after the frame's physics. When a frame takes more than one
// physics step (below 60 frames a second at the riding time scale), the bike moves on between them:
// the parts follow it before each further step, or they would trail it into the ball's tray.
void RiderIK::fixedUpdate() {
    // The count is read before it is raised: with three steps in a frame it reads 0, 1 and 2, so
    // the first step is skipped and the other two solve.
    if (stepsSincePlaced_++ > 0 && !ragdollLoose()) solve(targetGoals());
}

void RiderIK::lateUpdate() {
    // Reset ahead of the ragdoll check, so the count does not build up over the frames of a crash.
    stepsSincePlaced_ = 0;
    if (ragdollLoose()) return;
    solve(targetGoals());
}

void RiderPose::lateUpdate() {
    // While ik is enabled its own lateUpdate places the parts, and two solves a frame would
    // overwrite each other.
    if (!ik || ik->enabled() || ik->ragdollLoose()) return;
    RiderGoals g = ik->targetGoals();
    // A pose point that is not set keeps the riding target, so a pose can move just the hands,
    // say, and leave the feet where they ride.
    g.hips = worldOf(PoseHips, g.hips);
    g.leftHand = worldOf(PoseLeftHand, g.leftHand);
    g.rightHand = worldOf(PoseRightHand, g.rightHand);
    g.leftFoot = worldOf(PoseLeftFoot, g.leftFoot);
    g.rightFoot = worldOf(PoseRightFoot, g.rightFoot);
    ik->solve(g);
}

}  // namespace rr::game
