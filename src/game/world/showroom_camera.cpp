/*
 * Turns one-finger drags into an orbit around the displayed bike. The drag script writes pitch and
 * yaw into the offset of the published pivot, or nudges the yaw when no drag is under way. Late in
 * the frame the pivot moves onto the bike, limits the pitch and eases toward the bike's angles
 * plus that offset. The offset is the only link between the two, so either can change how it works
 * without touching the other.
 */
#include "game/world/showroom_camera.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/ui_system.h"

namespace rr::game {

namespace {
/// Component-wise blend of two rotations along the shorter way, renormalised.
Quat nlerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    // A quaternion and its negative are the same rotation; flipping one when the dot product is
    // negative avoids the long way round.
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}
}  // namespace

RR_DESCRIBE(FollowPlayer, Component) {
    d.field("damping", &FollowPlayer::damping)
        .ref("player", &FollowPlayer::player)
        .field("offset", &FollowPlayer::offset)
        .field("low", &FollowPlayer::low)
        .field("high", &FollowPlayer::high)
        .field("playerRotation", &FollowPlayer::playerRotation);
}

void FollowPlayer::awake() { instance.set(this); }
void FollowPlayer::onDestroy() { instance.clearIf(this); }

void FollowPlayer::start() { runtime().setTimeScale(1); }

void FollowPlayer::update() {
    Vec3 e = transform().localEulerAngles();
    transform().setLocalEulerAngles({e.x, e.y, 0});
}

void FollowPlayer::lateUpdate() {
    const float dt = float(runtime().time().deltaTime);
    // The negative start value marks the first frame, which is taken as it is. Later frames move a
    // fifth of the way: from 0.016, a 0.036 s hitch gives only 0.020, so the camera does not jerk.
    smoothDelta_ = smoothDelta_ < 0 ? dt : smoothDelta_ + (dt - smoothDelta_) * 0.2f;
    if (!player) return;
    Transform& bike = player->transform();
    transform().setPosition(bike.position());
    // The limit is stored back into the offset, so with the default bounds a pitch of 60 becomes
    // 40.
    offset.x = std::clamp(offset.x, float(low), float(high));
    offset.z = 0;
    playerRotation = bike.localEulerAngles() + offset;
    // At damping 5 and 0.016 s, this covers 8% of the remaining turn each frame.
    transform().setRotation(nlerp(transform().rotation(), Quat::euler(playerRotation), smoothDelta_ * damping));
}

RR_DESCRIBE(CameraFollowScript, Component) {
    d.field("can", &CameraFollowScript::can)
        .field("isInControl", &CameraFollowScript::isInControl)
        .field("firstpoint", &CameraFollowScript::firstpoint)
        .field("secondpoint", &CameraFollowScript::secondpoint)
        .field("xAngle", &CameraFollowScript::xAngle)
        .field("yAngle", &CameraFollowScript::yAngle)
        .field("xAngTemp", &CameraFollowScript::xAngTemp)
        .field("yAngTemp", &CameraFollowScript::yAngTemp);
}

void CameraFollowScript::start() {
    can = true;
    xAngle = yAngle = 0;
}

void CameraFollowScript::update() {
    FollowPlayer* pivot = FollowPlayer::instance.get();
    const Input& in = runtime().input();
    const bool overUi = in.touchCount() > 0 && runtime().service<ui::UiSystem>().isPointerOverUi();
    if (in.touchCount() != 1 || overUi || isInControl) {
        // Between drags the showroom keeps turning, a tenth of a degree each frame.
        if (pivot) pivot->offset.y += 0.1f;
        return;
    }
    if (!can) return;
    const Touch& t = in.touches().front();
    if (t.phase == TouchPhase::Began) {
        firstpoint = {t.position.x, t.position.y, 0};
        // The angles at touch-down are kept because each move is measured from the first point,
        // not from the previous frame.
        xAngTemp = xAngle;
        yAngTemp = yAngle;
    }
    if (t.phase == TouchPhase::Moved) {
        secondpoint = {t.position.x, t.position.y, 0};
        const DeviceInfo& screen = runtime().device();
        // A drag across the whole width turns half a circle; across the whole height tilts a quarter.
        xAngle = xAngTemp + (secondpoint.x - firstpoint.x) * 180.f / float(screen.screenWidth);
        // On a screen 1000 pixels high, a 100-pixel rise in y changes yAngle by -9, which the sign
        // change below makes +9 degrees of pitch.
        yAngle = yAngTemp + (secondpoint.y - firstpoint.y) * -90.f / float(screen.screenHeight);
        if (pivot) {
            pivot->offset.x = -yAngle;
            pivot->offset.y = -xAngle;
        }
    }
}

}  // namespace rr::game
