/*
 * Gathers moved copies of unit shapes, and rods and rings computed point by point, into one
 * growing triangle mesh. box and sphere scale a unit mesh through add; rod, ring and quad write to
 * the mesh directly. Both routes end in the mesh's own addTriangle or addQuad, which settle the
 * winding. build hands the mesh over and puts a fresh one in its place, so later calls cannot
 * alter what was returned.
 */
#include "engine/render/mesh_builder.h"

#include <array>
#include <cmath>

namespace rr {

MeshBuilder::MeshBuilder(std::string name) : mesh_(std::make_shared<Mesh>()), name_(std::move(name)) {
    mesh_->name = name_;
}

MeshBuilder& MeshBuilder::add(const Mesh& part, const Mat4& xf) {
    Mat4 inv = xf.inverse();
    auto normalOf = [&](Vec3 n) {
        // The inverse transpose applied to a direction: the rows of the inverse.
        Vec3 t{inv.at(0, 0) * n.x + inv.at(1, 0) * n.y + inv.at(2, 0) * n.z,
               inv.at(0, 1) * n.x + inv.at(1, 1) * n.y + inv.at(2, 1) * n.z,
               inv.at(0, 2) * n.x + inv.at(1, 2) * n.y + inv.at(2, 2) * n.z};
        // Scaling changes a normal's length as well as its tilt. Under size (2, 1, 1) a normal of
        // (0.71, 0.71, 0) becomes (0.35, 0.71, 0), leaning towards y, and is then brought back to
        // unit length.
        return t.normalized();
    };
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        std::array<Vertex, 3> v;
        for (int k = 0; k < 3; ++k) {
            const Vertex& s = part.vertices[part.indices[i + size_t(k)]];
            v[size_t(k)] = {xf.transformPoint(s.position), normalOf(s.normal), s.uv};
        }
        mesh_->addTriangle(v[0], v[1], v[2]);
    }
    return *this;
}

MeshBuilder& MeshBuilder::box(Vec3 centre, Vec3 size, Vec3 eulerDeg) {
    // Built on the first call and shared by every builder. The unit box is 1 m wide, so the scale
    // is the size in metres.
    static const MeshRef unit = Mesh::primitiveMesh(PrimitiveType::Box);
    return add(*unit, Mat4::trs(centre, Quat::euler(eulerDeg), size));
}

MeshBuilder& MeshBuilder::sphere(Vec3 centre, Vec3 size) {
    static const MeshRef unit = Mesh::primitiveMesh(PrimitiveType::Sphere);
    return add(*unit, Mat4::trs(centre, Quat::identity(), size));
}

MeshBuilder& MeshBuilder::rod(Vec3 a, Vec3 b, float radius, int sides) {
    Vec3 axis = b - a;
    float length = axis.length();
    if (length < 1e-6f) return *this;
    Vec3 dir = axis / length;
    // The cross product with up vanishes as a rod nears upright, so such a rod takes its
    // perpendicular from right instead.
    Vec3 side = cross(dir, std::abs(dir.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized();
    Vec3 other = cross(dir, side);
    for (int s = 0; s < sides; ++s) {
        float a0 = 2 * kPi * float(s) / float(sides), a1 = 2 * kPi * float(s + 1) / float(sides);
        Vec3 n0 = side * std::cos(a0) + other * std::sin(a0), n1 = side * std::cos(a1) + other * std::sin(a1);
        Vertex p0{a + n0 * radius, n0, {0, 0}}, p1{a + n1 * radius, n1, {1, 0}};
        Vertex q0{b + n0 * radius, n0, {0, 1}}, q1{b + n1 * radius, n1, {1, 1}};
        mesh_->addTriangle(p0, p1, q1);
        mesh_->addTriangle(p0, q1, q0);
        // The caps repeat the rim points with the axis as normal, which keeps a hard edge against
        // the smoothly shaded side.
        mesh_->addTriangle({a, -dir, {0.5f, 0.5f}}, {p0.position, -dir, {0, 0}}, {p1.position, -dir, {1, 0}});
        mesh_->addTriangle({b, dir, {0.5f, 0.5f}}, {q0.position, dir, {0, 1}}, {q1.position, dir, {1, 1}});
    }
    return *this;
}

MeshBuilder& MeshBuilder::ring(Vec3 centre, float radius, float radial, float axial, int around, int section) {
    // A point of the section at angle t, and its outward normal: an ellipse in (along the axle, out
    // from it) coordinates.
    auto at = [&](int i, int j, Vec3& pos, Vec3& n) {
        float a = 2 * kPi * float(i) / float(around), t = 2 * kPi * float(j) / float(section);
        Vec3 out{0, std::cos(a), std::sin(a)};
        float ex = std::cos(t), er = std::sin(t);
        // radial and axial are half-widths: with radius 0.3 and radial 0.05 the section lies 0.25
        // to 0.35 from the axle. Both must be non-zero, as the normal divides by them.
        pos = centre + Vec3{ex * axial, 0, 0} + out * (radius + er * radial);
        // The normal of an ellipse x = A cos t, r = R sin t is (cos t / A, sin t / R).
        n = (Vec3{ex / axial, 0, 0} + out * (er / radial)).normalized();
    };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < section; ++j) {
            Vertex v[4];
            // The last step uses i + 1 = around instead of wrapping to 0, so the uv ends at 1 and
            // does not run backwards across the seam.
            int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            for (int k = 0; k < 4; ++k) {
                at(corners[k][0], corners[k][1], v[k].position, v[k].normal);
                v[k].uv = {float(corners[k][0]) / float(around), float(corners[k][1]) / float(section)};
            }
            mesh_->addTriangle(v[0], v[1], v[2]);
            mesh_->addTriangle(v[0], v[2], v[3]);
        }
    return *this;
}

MeshBuilder& MeshBuilder::quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal) {
    mesh_->addQuad(p0, p1, p2, p3, normal);
    return *this;
}

MeshRef MeshBuilder::build() {
    MeshRef out = mesh_;
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = name_;
    return out;
}

}  // namespace rr
