#pragma once
// 4x4 matrices for drawing. Column-major like OpenGL expects, so `m` can be uploaded as it is.
#include "engine/core/math.h"

namespace rr {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    static Mat4 rotation(const Quat& q);
    /// Translation * rotation * scale, the order a transform applies them.
    static Mat4 trs(Vec3 t, const Quat& r, Vec3 s);
    /// OpenGL clip space from a view space that looks along -z.
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    /// World to view for an eye at `eye` with the given rotation. The game's world looks along +z with +x
    /// to the right; the view flips z so that OpenGL sees the same picture.
    static Mat4 view(Vec3 eye, const Quat& rotation);

    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;  // with the perspective divide
    Vec3 transformVector(Vec3 v) const;
    Vec4 operator*(Vec4 v) const;
    Mat4 inverse() const;
};

}  // namespace rr
