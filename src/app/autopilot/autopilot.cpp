#include "app/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/wiring.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_system.h"
#include "game/core/modes.h"
#include "game/menus/tutorials_manager.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/riding/bike_rig.h"
#include "game/riding/controls_manager.h"
#include "game/world/steel_ball.h"

namespace rr::app {

namespace {

// The bike falls faster than a free body: the wheels carry extra gravity.
constexpr float kFlightGravity = 13.f;
// A ball on the bike stays in its tray up to about this speed over the bumps of a course.
constexpr float kGentleTopSpeed = 12.f;
// A ball this far fore or aft of its seat is rolling about in the tray: the throttle waits for it.
constexpr float kBallAstray = 0.2f;
// Pits up to this long are slots in the road, not gaps to jump from a ramp.
constexpr float kNarrowPit = 2.5f;
// The front axle is this far ahead of the main body, and a jump lifts off this long after its tap.
constexpr float kFrontWheelAhead = 0.72f;
constexpr float kJumpDelay = 0.125f;
// Faces of a kerb's height: above the wheel's reach, below what a hop lifts the bike over.
constexpr float kKerbFrom = 0.3f, kKerbTo = 0.45f;
// A seam narrower than this the wheels roll over without dropping in.
constexpr float kUnfeltSlot = 0.5f;
// Scaled seconds of flight ahead that a back flip needs, lean back held from the lip and time left to
// level out; and the nose angles, up from level, between which a flip is started.
constexpr float kFlipFlightAhead = 1.25f;
constexpr float kFlipFromPitch = -10.f, kFlipToPitch = 60.f;
// A flip turns the nose up through 180 degrees first, so a nose between these angles below level is
// past the half turn and coming round: the levelling takes it from there.
constexpr float kFlipRoundFrom = -150.f, kFlipRoundTo = -20.f;
// Degrees a second the flip is turned at, at most: faster, the bike is hard to stop for the landing
// and turns through the game's half-turn mark between two physics steps, so the flip does not count.
constexpr float kFlipSpin = 400.f;


/// Turns the pitch error into a lean: positive asks for nose up (lean back). The rate term looks a
/// little ahead, since a lean keeps turning the bike after it is let go.
int leanFor(float error, float rate, float lookAhead, float deadBand) {
    float u = error - rate * lookAhead;
    if (u > deadBand) return 1;
    if (u < -deadBand) return -1;
    return 0;
}

BikeReading readBike(const game::BikeController& bike) {
    BikeReading r;
    const Rigidbody& body = *bike.MainRigidbody;
    r.position = body.position();
    r.velocity = body.velocity();
    Vec3 fwd = body.rotation() * Vec3::forward();
    r.pitch = std::atan2(fwd.y, fwd.z) * kRad2Deg;
    r.pitchRate = -body.angularVelocity().x * kRad2Deg;
    r.speed = bike.currentSpeed;
    r.maxSpeed = bike.maxSpeed > 0 ? bike.maxSpeed : 20.f;
    r.frontGround = bike.isFrontGround;
    r.backGround = bike.isBackGround;
    return r;
}

/// The speed to ride at now so that every crest ahead is crossed slowly enough for the ball: over a
/// crest the bike drops away under it, and past about this much downward pull it leaves the tray.
float crestSpeed(const BikeReading& bike, const CourseAhead& ahead) {
    constexpr float kBallPull = 5.f;  // m/s², well under gravity
    constexpr float kBraking = 2.f;   // m/s² of slowing the ride counts on before a crest
    // The body pivots over its wheelbase, so a bend is felt over about that length.
    constexpr float kWheelbase = 1.5f;
    float limit = kGentleTopSpeed;
    auto angle = [&](float z) -> std::optional<float> {
        auto a = ahead.groundAt(z), b = ahead.groundAt(z + 1);
        if (!a || !b) return std::nullopt;
        return std::atan(*b - *a);
    };
    for (float dz = -1; dz < 30; dz += 1) {
        auto before = angle(bike.position.z + dz - 1), after = angle(bike.position.z + dz + 1);
        if (!before || !after) continue;
        float bend = (*before - *after) / kWheelbase;  // radians a metre; positive over a crest
        if (bend < 0.01f) continue;
        float atCrest = std::sqrt(kBallPull / bend);
        limit = std::min(limit, std::sqrt(atCrest * atCrest + 2 * kBraking * std::max(0.f, dz)));
    }
    return std::max(limit, 3.f);
}

}  // namespace

RiderDecision decide(const BikeReading& bike, const CourseAhead& ahead, const RidingStyle& style, FlipStage flip) {
    RiderDecision d;
    game::ControlState& c = d.controls;
    
    // What lies ahead on the road: a pit, and how far it reaches before the road goes on.
    std::optional<float> pitStart, pitLength;
    if (ahead.pitFrom && *ahead.pitFrom - bike.position.z < 30) {
        pitStart = *ahead.pitFrom - bike.position.z;
        pitLength = (ahead.pitTo ? *ahead.pitTo : ahead.originZ + float(CourseAhead::kAhead)) - *ahead.pitFrom;
    }

    float cap = bike.maxSpeed * std::clamp(style.pace, 0.5f, 1.f);
    if (style.gentle) cap = std::min(cap, crestSpeed(bike, ahead) * style.caution);
    // A pit is cleared only at speed, whatever the pace; a slot in the road needs no speed.
    const bool slot = pitLength && *pitLength <= kNarrowPit;
    if (pitLength && (!style.gentle || !slot)) cap = bike.maxSpeed;
    // With the ball on board a slot is hopped: a wheel that drops into it is thrown up by the far
    // edge, and the ball with it. The hop comes a moment after the tap, and the front wheel rides
    // ahead of the body.
    if (style.gentle && slot && *pitLength > kUnfeltSlot && bike.frontGround && bike.backGround) {
        float lead = *pitStart - kFrontWheelAhead - bike.speed * kJumpDelay;
        d.jump = lead > 0.1f && lead < 0.1f + std::max(0.4f, bike.speed / 40);
    }
    // A kerb too tall for the front wheel to roll up is hopped; taller faces are ramps or walls that
    // the speed takes care of.
    if (ahead.wallAt && ahead.wallHeight > kKerbFrom && ahead.wallHeight < kKerbTo && bike.frontGround &&
        bike.backGround) {
        float lead = *ahead.wallAt - bike.speed * kJumpDelay;
        d.jump = d.jump || (lead > 0.2f && lead < 0.2f + std::max(0.4f, bike.speed / 40));
    }
    c.throttle = bike.speed < cap && !(style.gentle && std::fabs(bike.ballShift) > kBallAstray);
    // Braking pitches the bike forward; with the ball on board only on level ground with both wheels
    // down, and never over a slot.
    bool canBrake = bike.onGround();
    if (style.gentle)
        canBrake = bike.frontGround && bike.backGround && std::fabs(bike.pitch) < 8 &&
                   !(pitStart && *pitStart < 3);
    if (!c.throttle && bike.speed > cap + (style.gentle ? 1.f : 2.f) && canBrake) c.brake = true;

    int lean = 0;
    if (bike.onGround()) {
        // On the ground the wheels follow the road; lean only to keep both of them on it.
        float slope = ahead.slopeAt(bike.position.z);
        float error = deltaAngle(bike.pitch, slope);
        lean = leanFor(error, bike.pitchRate, 0.3f, style.gentle ? 14.f : 10.f);
    } else {
        auto landing = predictLanding(bike, ahead, kFlightGravity);
        // A flight long enough turns a back flip, never with the ball on board: lean back from the lip
        // until the bike is past the half turn and coming round to level.
        if (flip == FlipStage::None && !style.gentle && landing && landing->time > kFlipFlightAhead &&
            bike.pitch > kFlipFromPitch && bike.pitch < kFlipToPitch)
            flip = FlipStage::Turning;
        if (flip == FlipStage::Turning && bike.pitch > kFlipRoundFrom && bike.pitch < kFlipRoundTo)
            flip = FlipStage::Done;
        d.flip = flip;
        if (flip == FlipStage::Turning) {
            lean = bike.pitchRate < kFlipSpin ? 1 : 0;
        } else {
            float target = landing ? landing->slope : 0.f;
            // Level out to the ground it will land on; over void, to level.
            float error = deltaAngle(bike.pitch, target);
            lean = leanFor(error, bike.pitchRate, style.gentle ? 0.35f : 0.25f, style.gentle ? 6.f : 4.f);
        }
    }
    c.leanBack = lean > 0;
    c.leanForward = lean < 0;
    return d;
}

void Autopilot::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on) {
        apply(game::ControlState{});
        reading_.reset();
    }
}

void Autopilot::apply(const game::ControlState& c) {
    Input& in = rt_.input();
    auto set = [&](Key k, bool now, bool was) {
        if (now != was) in.setKey(k, now);
    };
    set(Key::W, c.throttle, held_.throttle);
    set(Key::S, c.brake, held_.brake);
    set(Key::A, c.leanBack, held_.leanBack);
    set(Key::D, c.leanForward, held_.leanForward);
    held_ = c;
}

void Autopilot::tapPrompt() {
    auto* tm = game::TutorialsManager::instance.get();
    if (!tm || !tm->TutorialsPanel || !tm->TutorialsPanel->activeInHierarchy()) return;
    rt_.service<ui::UiSystem>().click(tm->TutorialsPanel);
}

void Autopilot::tapJump() {
    // The jump is the on-screen button of whichever layout the player chose.
    auto* cm = game::ControlsManager::instance.get();
    if (!cm) return;
    for (const Ref<GameObject>& layout : {cm->RightOrientation, cm->LeftOrientation}) {
        if (!layout || !layout->activeInHierarchy()) continue;
        if (GameObject* jump = findDescendant(*layout, "JumpButton"); jump && jump->activeInHierarchy()) {
            rt_.service<ui::UiSystem>().click(Ref<GameObject>(jump));
            return;
        }
    }
}

void Autopilot::sceneLoading(int) {
    ballLosses_.clear();
    ballLeftAt_.reset();
    ballWasIn_ = true;
    failuresSeen_ = 0;
}

void Autopilot::watchBall(const BikeReading& bike) {
    auto* lm = game::LevelManager::instance.get();
    auto* tray = lm && lm->BallBalancer ? lm->BallBalancer->getComponent<game::CheckForSteelBall>() : nullptr;
    if (!tray) return;
    // The loss is counted when the ball lands, metres on; the spot to ride slower is where it left.
    if (ballWasIn_ && !tray->isBallInChamber) ballLeftAt_ = bike.position.z;
    ballWasIn_ = tray->isBallInChamber;
    if (lm->failureCount > failuresSeen_) {
        failuresSeen_ = lm->failureCount;
        ballLosses_.push_back(ballLeftAt_.value_or(bike.position.z));
    }
}

float Autopilot::cautionAt(float z) const {
    constexpr float kBefore = 40, kAfter = 5, kSlower = 0.75f;
    float c = 1;
    for (float loss : ballLosses_)
        if (z > loss - kBefore && z < loss + kAfter) c *= kSlower;
    return std::max(c, 0.3f);
}

void Autopilot::endOfFrame() {
    if (!enabled_) return;
    tapPrompt();
    auto* bike = game::BikeController::instance.get();
    if (!bike || !bike->MainRigidbody) {
        reading_.reset();
        apply(game::ControlState{});
        return;
    }
    auto* lm = game::LevelManager::instance.get();
    RidingStyle style = style_;
    if (lm && lm->Current_Mode == game::mode::kDifficult && lm->MetalBall && lm->MetalBall->activeInHierarchy())
        style.gentle = true;
    // Waiting for the start like any rider: rolling through the countdown would be a head start.
    if (lm && lm->phase() == game::RunPhase::Countdown) {
        reading_.reset();
        apply(game::ControlState{});
        return;
    }
    reading_ = readBike(*bike);
    if (style.gentle) {
        if (lm->BallBalancer) {
            const Transform& tray = lm->BallBalancer->transform();
            reading_->ballShift = tray.inverseTransformDirection(lm->MetalBall->transform().position() - tray.position()).z;
        }
        watchBall(*reading_);
        style.caution = cautionAt(reading_->position.z);
    }
    ahead_ = lookAhead(rt_, *reading_, game::groundMask());
    decision_ = decide(*reading_, ahead_, style, decision_.flip);
    apply(decision_.controls);
    if (decision_.jump && rt_.time().frameCount - lastJumpFrame_ > 30) {
        lastJumpFrame_ = rt_.time().frameCount;
        tapJump();
    }
}

}  // namespace rr::app
