#pragma once
#include <memory>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace rr {

class Rigidbody;

/// Links the body on this object to `connectedBody` (or to the world when that is empty). `anchor`
/// and `axis` are in this object's local space; the connected side is fixed from the pose the two
/// bodies have when the joint is first built. Fields are read when the joint is built: call
/// `rebuild` after changing them on a live joint.
class Joint : public Component {
    RR_COMPONENT(Joint)
public:
    Joint();
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{};
    Vec3 axis{1, 0, 0};
    bool enableCollision = false;

    /// Re-creates the constraint from the current fields (the connected side keeps its frame).
    void rebuild();
    bool built() const { return constraint_ != nullptr; }
    btTypedConstraint* constraint() const { return constraint_.get(); }

protected:
    void onEnable() override;
    void onDisable() override;

    /// The constraint between the two bodies; frames are in the bodies' centre-of-mass frames with the
    /// joint axis along the frame's x.
    virtual std::unique_ptr<btTypedConstraint> create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                      const btTransform& frameB) = 0;
    /// Runs before each step while built (springs that Bullet's constraint lacks).
    virtual void beforeStep(float /*dt*/) {}
    /// The direction the joint frame's y leans toward.
    virtual Vec3 frameSecondary() const { return Vec3::up(); }
    Rigidbody* ownBody() const { return own_; }
    Rigidbody* otherBody() const { return other_; }
    /// Rotation of the joint frame on each side in world space.
    Quat frameRotationA() const;
    Quat frameRotationB() const;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    bool tryBuild();
    void destroyConstraint();

    std::unique_ptr<btTypedConstraint> constraint_;
    Rigidbody* own_ = nullptr;
    Rigidbody* other_ = nullptr;
    bool registered_ = false;
    bool dirty_ = true;
    bool connectedFrameSet_ = false;
    Vec3 connectedPos_{};  // connected object's local frame (world frame when there is no body)
    Quat connectedRot_{};
    Vec3 ownPos_{};
    Quat ownRot_{};
};

struct JointLimits {
    float min = 0, max = 0;  // degrees
};
struct JointMotor {
    float targetVelocity = 0;  // degrees per second
    float force = 0;           // largest torque the motor applies
};
struct JointSpring {
    float spring = 0;          // torque per radian of error
    float damper = 0;          // torque per rad/s
    float targetPosition = 0;  // degrees
};

/// Rotation about `axis` only. `angle` is this body's turn about the axis relative to the connected
/// body since the joint was built, by the right-hand rule; the motor and the spring act on it. The
/// limits are read when the joint is built, the motor and the spring at every step.
class HingeJoint : public Joint {
    RR_COMPONENT(HingeJoint)
public:
    bool useLimits = false;
    JointLimits limits;
    bool useMotor = false;
    JointMotor motor;
    bool useSpring = false;
    JointSpring spring;

    float angle() const;     // degrees
    float velocity() const;  // degrees per second

protected:
    std::unique_ptr<btTypedConstraint> create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) override;
    void beforeStep(float dt) override;

private:
    Quat rest_{};  // relative rotation when built
};

/// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
    RR_COMPONENT(FixedJoint)
protected:
    std::unique_ptr<btTypedConstraint> create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) override;
};

enum class JointMotion { Locked = 0, Limited = 1, Free = 2 };

struct JointDrive {
    float positionSpring = 0;  // N/m (or N m/rad)
    float positionDamper = 0;  // N s/m
};

/// Each axis of the joint frame (x = `axis`, y = `secondaryAxis`) locked, limited or free, with a
/// spring drive per linear axis: a bike's suspension is y Limited with a yDrive, all else Locked.
class ConfigurableJoint : public Joint {
    RR_COMPONENT(ConfigurableJoint)
public:
    Vec3 secondaryAxis{0, 1, 0};
    JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
                angularZMotion = JointMotion::Free;
    float linearLimit = 0;  // metres each way from the rest position
    float lowAngularXLimit = 0, highAngularXLimit = 0, angularYLimit = 0, angularZLimit = 0;  // degrees
    JointDrive xDrive, yDrive, zDrive;
    Vec3 targetPosition{};  // where the drives pull, in the joint frame

protected:
    Vec3 frameSecondary() const override { return secondaryAxis; }
    std::unique_ptr<btTypedConstraint> create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) override;
};

}  // namespace rr
