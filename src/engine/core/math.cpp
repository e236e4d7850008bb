/*
 * Angle, smoothing and rotation maths. Angles go in and out in degrees and are turned into radians
 * inside. The angle helpers build on repeatAngle, lookRotation goes through fromBasis, and
 * rotateTowards combines angle with slerp. The quaternion blends expect unit inputs, as they read
 * a dot product as a cosine.
 */
#include "engine/core/math.h"

namespace rr {

float repeatAngle(float deg) {
    float r = std::fmod(deg, 360.f);
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
    if (r < 0) r += 360.f;
    // A tiny negative such as -0.000001 rounds to exactly 360 when 360 is added, which is outside
    // the range.
    if (r >= 360.f) r = 0.f;
    return r;
}

float deltaAngle(float a, float b) {
    float d = repeatAngle(b - a);
    // Takes the shorter way round: 350 to 10 gives 20, while 10 to 350 gives 340 and so -20.
    // Exactly half a turn stays 180.
    return d > 180.f ? d - 360.f : d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
    // Landing on the target when it is within reach stops the value from swinging around it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling it; for x = 1 it gives about 0.368.
    float expo = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    // Capping the distance caps the speed, and the spring then chases a nearer point: from 0 to
    // 100 with maxSpeed 10 and smoothTime 1, the working target is 10.
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * expo;
    float out = target + (change + temp) * expo;
    // Never overshoot the original target.
    if ((original - current > 0.f) == (out > original)) {
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.length();
    // The zero test matters when maxDelta is negative: equal points have no direction to divide
    // out.
    if (len <= maxDelta || len == 0.f) return target;
    return current + d / len * maxDelta;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float expo = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original = target;
    float maxChange = maxSpeed * smoothTime;
    float sq = change.sqrLength();
    // Scaled by length rather than per axis, so the cap does not bend the path.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    target = current - change;
    Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * expo;
    Vec3 out = target + (change + temp) * expo;
    // A positive dot product means the result lies beyond the target as seen from the start.
    if (dot(original - current, out - original) > 0.f) {
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
    Vec3 n = axis.normalized();
    // A quaternion holds half the angle: 90 degrees about up gives y and w of about 0.707.
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    // The order yaw, pitch, roll must match the decomposition in eulerAngles, or angles would not
    // survive a round trip.
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward());
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

namespace {
Quat fromBasis(Vec3 c0, Vec3 c1, Vec3 c2) {
    // Columns c0, c1, c2 of a rotation matrix.
    float m00 = c0.x, m10 = c0.y, m20 = c0.z;
    float m01 = c1.x, m11 = c1.y, m21 = c1.z;
    float m02 = c2.x, m12 = c2.y, m22 = c2.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch picks a component that is not small, with s four times its value, because
    // dividing by a tiny s would magnify rounding errors. For the identity the trace is 3, so s is
    // 4 and w is 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
}  // namespace

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 z = forward.normalized();
    if (z.sqrLength() == 0.f) return identity();
    Vec3 x = cross(up, z);
    if (x.sqrLength() < 1e-10f) {
        // Forward parallel to up: pick any perpendicular axis.
        x = cross(std::fabs(z.y) < 0.9f ? Vec3::up() : Vec3::right(), z);
    }
    x = x.normalized();
    // x and z are perpendicular unit vectors by now, so y is one too; up only decides the roll
    // about forward.
    Vec3 y = cross(z, x);
    return fromBasis(x, y, z);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = dot(a, b);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
        // Opposite directions have a cross product near zero, so an axis perpendicular to a is
        // chosen instead; up steps in when a lies along right.
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrLength() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.f, axis);
    }
    Vec3 c = cross(a, b);
    // The cross product with 1 + d is the half-angle rotation before scaling. At 90 degrees d is
    // 0, so the vector part and w both have length 1 and normalize to about 0.707.
    return Quat{c.x, c.y, c.z, 1.f + d}.normalized();
}

Vec3 Quat::eulerAngles() const {
    // Rotation matrix entries needed for the y * x * z decomposition.
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    float m12 = 2.f * (yz - wx);
    float m10 = 2.f * (xy + wz), m11 = 1.f - 2.f * (xx + zz);
    float m02 = 2.f * (xz + wy), m22 = 1.f - 2.f * (xx + yy);
    float m00 = 1.f - 2.f * (yy + zz), m20 = 2.f * (xz - wy);
    // Rounding can push the sine just past 1, where asin returns NaN.
    float sx = std::clamp(-m12, -1.f, 1.f);
    float ax, ay, az;
    if (std::fabs(sx) < 0.9999f) {
        ax = std::asin(sx);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: roll folds into yaw.
        ax = sx > 0 ? kPi / 2 : -kPi / 2;
        // The entries used above all shrink with the cosine of the pitch and carry no usable angle
        // here, so yaw comes from the first column.
        ay = std::atan2(-m20, m00);
        az = 0.f;
    }
    return {repeatAngle(ax * kRad2Deg), repeatAngle(ay * kRad2Deg), repeatAngle(az * kRad2Deg)};
}

Quat slerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    Quat b = bIn;
    float d = dot(a, b);
    // A quaternion and its negative are the same rotation; flipping one makes the blend take the
    // shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations would divide by a sine close to zero below, and a normalized straight
    // blend is close enough to the arc.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angle(const Quat& a, const Quat& b) {
    // The absolute value treats a quaternion and its negative as equal, and the cap keeps rounding
    // out of acos. The dot product is the cosine of half the angle, hence the doubling.
    float d = std::min(std::fabs(dot(a, b)), 1.f);
    return d > 0.999999f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    // Also keeps the division below from dividing by zero.
    if (a == 0.f) return to;
    // 10 degrees out of 40 is t = 0.25; the cap at 1 stops at the target.
    return slerp(from, to, std::min(1.f, maxDegrees / a));
}

}  // namespace rr
