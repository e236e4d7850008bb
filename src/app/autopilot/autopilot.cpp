#include "app/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/wiring.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_system.h"
#include "game/core/modes.h"
#include "game/menus/tutorials_manager.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/riding/bike_rig.h"
#include "game/riding/controls_manager.h"

namespace rr::app {

namespace {

// The bike falls faster than a free body: the wheels carry extra gravity.
constexpr float kFlightGravity = 13.f;
// A ball on the bike stays in its tray up to about this speed over the bumps of a course.
constexpr float kGentleTopSpeed = 12.f;
// Ground this far under the road ahead is a pit to be jumped, not a dip to ride through.
constexpr float kPitDepth = 3.f;

float wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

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
    constexpr float kBallPull = 6.f;     // m/s², well under gravity
    constexpr float kBraking = 4.f;      // m/s² of slowing the ride counts on before a crest
    float limit = kGentleTopSpeed;
    float before = 0;
    bool haveBefore = false;
    for (float dz = -1; dz < 30; dz += 1) {
        auto a = ahead.groundAt(bike.position.z + dz), b = ahead.groundAt(bike.position.z + dz + 1);
        if (!a || !b) {
            haveBefore = false;
            continue;
        }
        float angle = std::atan(*b - *a);
        if (haveBefore) {
            float bend = before - angle;  // radians over one metre; positive over a crest
            if (bend > 0.01f) {
                float atCrest = std::sqrt(kBallPull / bend);
                float d = std::max(0.f, dz);
                limit = std::min(limit, std::sqrt(atCrest * atCrest + 2 * kBraking * d));
            }
        }
        before = angle;
        haveBefore = true;
    }
    return std::max(limit, 3.f);
}

}  // namespace

RiderDecision decide(const BikeReading& bike, const CourseAhead& ahead, const RidingStyle& style) {
    RiderDecision d;
    ControlState& c = d.controls;
    const float here = ahead.groundAt(bike.position.z).value_or(bike.position.y - 0.7f);

    // What lies ahead on the road: a pit to clear at speed.
    bool pitAhead = false;
    for (float dz = 2; dz < 30; dz += 1) {
        auto g = ahead.groundAt(bike.position.z + dz);
        if (!g || *g < here - kPitDepth) {
            pitAhead = true;
            break;
        }
    }

    float cap = bike.maxSpeed * std::clamp(style.pace, 0.5f, 1.f);
    if (style.gentle) cap = std::min(cap, crestSpeed(bike, ahead));
    // A pit is cleared only at speed, whatever the pace.
    if (pitAhead) cap = bike.maxSpeed;
    c.throttle = bike.speed < cap;
    if (!c.throttle && bike.speed > cap + (style.gentle ? 1.f : 2.f) && bike.onGround()) c.brake = true;

    int lean = 0;
    if (bike.onGround()) {
        // On the ground the wheels follow the road; lean only to keep both of them on it.
        float slope = ahead.slopeAt(bike.position.z);
        float error = wrap(slope - bike.pitch);
        lean = leanFor(error, bike.pitchRate, 0.3f, style.gentle ? 14.f : 10.f);
    } else {
        auto landing = predictLanding(bike, ahead, kFlightGravity);
        float target = landing ? landing->slope : 0.f;
        // Early in a long flight hold the take-off angle a little nose-up; level out for the landing.
        float error = wrap(target - bike.pitch);
        lean = leanFor(error, bike.pitchRate, style.gentle ? 0.35f : 0.25f, style.gentle ? 6.f : 4.f);
    }
    c.leanBack = lean > 0;
    c.leanForward = lean < 0;
    return d;
}

void Autopilot::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on) {
        apply(ControlState{});
        reading_.reset();
    }
}

void Autopilot::apply(const ControlState& c) {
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

void Autopilot::endOfFrame() {
    if (!enabled_) return;
    tapPrompt();
    auto* bike = game::BikeController::instance.get();
    if (!bike || !bike->MainRigidbody) {
        reading_.reset();
        apply(ControlState{});
        return;
    }
    auto* lm = game::LevelManager::instance.get();
    RidingStyle style = style_;
    if (lm && lm->Current_Mode == game::mode::kDifficult && lm->MetalBall && lm->MetalBall->activeInHierarchy())
        style.gentle = true;
    // Waiting for the start like any rider: rolling through the countdown would be a head start.
    if (lm && !lm->canStartTimer && lm->canClear) {
        reading_.reset();
        apply(ControlState{});
        return;
    }
    reading_ = readBike(*bike);
    ahead_ = lookAhead(rt_, *reading_, game::groundMask());
    decision_ = decide(*reading_, ahead_, style);
    apply(decision_.controls);
    if (decision_.jump && rt_.time().frameCount - lastJumpFrame_ > 30) {
        lastJumpFrame_ = rt_.time().frameCount;
        tapJump();
    }
}

}  // namespace rr::app
