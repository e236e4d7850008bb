#pragma once
// Obstacles that swing, spin, pulse, drift or face something, and the menu's fading image: each moves
// its own object (or one it is given) from the frame or physics-step hooks, with no state beyond it.
#include "engine/core/object.h"
#include "engine/core/tween.h"

namespace rr {
class ParticleSystem;
}
namespace rr::ui {
class Image;
}

namespace rr::game {

/// Swings its object around the local position it had when enabled.
class LeftRightMove : public Component {
    RR_COMPONENT(LeftRightMove)
public:
    float delta = 1.5f;
    float Xspeed = 0, Yspeed = 0, Zspeed = 0;  // radians per second
    Vec3 startPos;

protected:
    void onEnable() override;
    void fixedUpdate() override;
};

/// Rocks its object around its starting angles.
class LeftRightRotate : public Component {
    RR_COMPONENT(LeftRightRotate)
public:
    float delta = 1.5f;
    float Xspeed = 0, Yspeed = 0, Zspeed = 0;
    Vec3 startRotation;

protected:
    void start() override;
    void fixedUpdate() override;
};

/// Pulses its object's scale around its starting scale.
class LeftRightScale : public Component {
    RR_COMPONENT(LeftRightScale)
public:
    float delta = 1.5f;
    float Xspeed = 0, Yspeed = 0, Zspeed = 0;
    Vec3 startScale;

protected:
    void start() override;
    void fixedUpdate() override;
};

/// Blinks a UI image by writing a cosine into its alpha; the negative half of the wave draws nothing.
class LeftRightFade : public Component {
    RR_COMPONENT(LeftRightFade)
public:
    float Xspeed = 0;
    Ref<ui::Image> image;
    float v = 0;

protected:
    void fixedUpdate() override;
};

/// The flame thrower: a burst of flame while the nozzle spins one and a quarter turns.
class DoRotate : public Component {
    RR_COMPONENT(DoRotate)
public:
    Ref<ParticleSystem> flameThrowr;

protected:
    void onEnable() override;

private:
    Sequence spin_;
};

/// Drifts in world axes by a fixed amount each frame.
class Move : public Component {
    RR_COMPONENT(Move)
public:
    Vec3 moveAxis;

protected:
    void update() override;
};

class LookAt : public Component {
    RR_COMPONENT(LookAt)
public:
    Ref<GameObject> target;

protected:
    void lateUpdate() override;
};

/// A constant spin about any of the object's own axes.
class rotation : public Component {
    RR_COMPONENT(rotation)
public:
    bool x = false, y = false, z = false;
    float speed = 0;  // degrees per second

protected:
    void update() override;
};

/// Keeps the ridden bike upright (no roll) and/or pointing down the course (no yaw).
class BoundRotation : public Component {
    RR_COMPONENT(BoundRotation)
public:
    bool z = false, y = false;

protected:
    void update() override;
};

}  // namespace rr::game
