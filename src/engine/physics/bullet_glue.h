#pragma once
// Conversions between the game's math types and Bullet's, and the record every Bullet object
// carries back to the component that owns it. Only physics sources include this.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace rr {

class Collider;
class Rigidbody;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

/// The user pointer of every Bullet collision object we create. A static collider or a trigger that
/// follows a body names its collider; a body's own object names the body, whose compound children
/// map back to colliders by child index.
struct PhysicsOwner {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
};

inline PhysicsOwner* ownerOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsOwner*>(o->getUserPointer()) : nullptr;
}

}  // namespace rr
