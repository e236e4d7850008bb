#pragma once
// Models made of many simple parts (a bike's tubes, a grandstand's tiers) gathered into one mesh, so a
// model of dozens of pieces is one draw. Every part keeps the mesh's winding rule.
#include <string>

#include "engine/render/matrix.h"
#include "engine/render/mesh.h"

namespace rr {

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name);

    /// `part` moved by `xf`; its normals turn with the inverse transpose, so a stretched part stays lit
    /// as its shape says.
    MeshBuilder& add(const Mesh& part, const Mat4& xf);
    MeshBuilder& box(Vec3 centre, Vec3 size, Vec3 eulerDeg = {});
    MeshBuilder& sphere(Vec3 centre, Vec3 size);
    /// A round rod from `a` to `b` with flat ends.
    MeshBuilder& rod(Vec3 a, Vec3 b, float radius, int sides = 8);
    /// A ring about the x axis through `centre`: `radius` to the middle of its section, which is an
    /// ellipse `radial` deep and `axial` wide. Its normals run smoothly all the way round, as a tyre's do.
    MeshBuilder& ring(Vec3 centre, float radius, float radial, float axial, int around = 28, int section = 10);
    /// A flat quad facing `normal` (the four corners in either order).
    MeshBuilder& quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal);

    bool empty() const { return mesh_->indices.empty(); }
    /// The mesh built so far; the builder starts again empty.
    MeshRef build();

private:
    MeshRef mesh_;
    std::string name_;
};

}  // namespace rr
