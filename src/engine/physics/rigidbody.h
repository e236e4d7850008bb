#pragma once
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class btRigidBody;
class btCompoundShape;
class btTransform;

namespace rr {

class Collider;
class Joint;
class PhysicsWorld;
struct PhysicsOwner;

/// A simulated body. Its colliders are those on its object and on child objects without a body of
/// their own. Dynamic bodies write their transform after each physics step; a kinematic body follows
/// its transform. Bodies never sleep.
class Rigidbody : public Component {
    RR_COMPONENT(Rigidbody)
public:
    Rigidbody();
    ~Rigidbody() override;

    /// Linear drag: each step divides the velocity by (1 + drag * dt); 0 keeps it, large stops it.
    float drag = 0.f;
    /// The same rule for the angular velocity.
    float angularDrag = 0.05f;
    float maxAngularVelocity = 50.f;  // rad/s
    bool useGravity = true;

    float mass() const { return mass_; }
    void setMass(float m);
    bool isKinematic() const { return kinematic_; }
    /// Keeps the pose; a body leaving kinematic mode starts at rest.
    void setIsKinematic(bool k);
    int constraints() const { return constraints_; }
    /// Freezes world axes (RigidbodyConstraints flags); the frozen velocity components are cleared.
    void setConstraints(int flags);

    /// Centre of mass in the object's local space; computed from the colliders until set.
    Vec3 centerOfMass() const { return com_; }
    void setCenterOfMass(Vec3 local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;
    /// Orientation of the principal axes of inertia relative to the object.
    Quat inertiaTensorRotation() const { return inertiaRot_; }
    void setInertiaTensorRotation(Quat q);
    /// Principal moments of inertia (kg m^2).
    Vec3 inertiaTensor() const { return inertia_; }

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // rad/s, world axes
    void setAngularVelocity(Vec3 w);
    Vec3 pointVelocity(Vec3 worldPoint) const;

    /// Pose of the object; setting it places the body there at once (a respawn).
    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    /// Kinematic bodies travel to the pose during the next step (pushing what is in the way); dynamic
    /// bodies are placed there.
    void movePosition(Vec3 p);
    void moveRotation(Quat q);

    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 t, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 t, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    bool inWorld() const { return body_ != nullptr; }
    const std::vector<Collider*>& colliders() const { return parts_; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend class Joint;

    void applyLinear(Vec3 dv);   // world velocity change, freeze flags applied
    void applyAngular(Vec3 dw);
    void refreshMass();
    void applyFactors();
    void placeBody(const btTransform& objectPose);  // object pose -> body, no velocity implied
    btTransform objectPose() const;                  // from the body
    void attachPart(Collider& c);
    void detachPart(Collider& c);
    void updatePartPose(Collider& c);
    void chooseShape();

    float mass_ = 1.f;
    bool kinematic_ = false;
    int constraints_ = RigidbodyConstraints::None;
    Vec3 com_{};
    bool comSet_ = false;
    Quat inertiaRot_{};
    Vec3 inertia_{0.1f, 0.1f, 0.1f};
    Vec3 pendingVelocity_{}, pendingAngular_{};  // set before the body exists

    // World bookkeeping.
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<PhysicsOwner> info_;
    std::unique_ptr<btTransform> principal_;     // object frame -> centre-of-mass frame
    bool hasMoveTarget_ = false;                 // pending movePosition/moveRotation, object pose
    Vec3 movePos_{};
    Quat moveRot_{};
    std::vector<Collider*> parts_;               // compound children, by child index
    std::vector<Collider*> triggers_;            // trigger colliders that follow the body
    std::vector<Joint*> joints_;
    uint64_t versionSeen_ = 0;
    bool boundsFresh_ = false;  // kinematic and placed, bounds included, for the step under way
    uint64_t bodyOrder_ = 0;
    uint32_t serial_ = 0;
    Vec3 velocityBeforeStep_{};
};

}  // namespace rr
