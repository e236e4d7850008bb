#pragma once
// The showroom orbit of the main menu: a pivot that follows the displayed bike and turns around it,
// slowly on its own and by one-finger drags. The menu camera is mounted on the pivot.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class FollowPlayer : public Component {
    RR_COMPONENT(FollowPlayer)
public:
    static inline Published<FollowPlayer> instance;

    float damping = 5;
    Ref<GameObject> player;
    Vec3 offset;  // Euler angles in degrees added to the bike's; written by the drag input
    int low = -10, high = 40;  // bounds of the pitch offset.x
    Vec3 playerRotation;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    float smoothDelta_ = -1;  // the frame time, smoothed over recent frames
};

/// Turns the showroom by dragging one finger (or the mouse) across the screen.
class CameraFollowScript : public Component {
    RR_COMPONENT(CameraFollowScript)
public:
    bool can = false;
    bool isInControl = false;
    Vec3 firstpoint, secondpoint;  // screen pixels, z 0
    float xAngle = 0, yAngle = 0;
    float xAngTemp = 0, yAngTemp = 0;

protected:
    void start() override;
    void update() override;
};

}  // namespace rr::game
