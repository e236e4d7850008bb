#pragma once
// Triangle meshes: the primitive shapes the scenes are built from and course meshes loaded from data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace rr {

enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Wedge, Plane, Custom };

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct Bounds {
    Vec3 min{}, max{};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

/// An indexed triangle list. Triangles wind counter-clockwise about their outward normal in the
/// game's axes (the right-hand rule of `cross`), so a renderer can cull back faces.
class Mesh {
public:
    std::string name;
    PrimitiveType primitive = PrimitiveType::Custom;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    /// Unit shapes centred on the origin, sized as the phone engine's primitives are: a 1 m box, a sphere
    /// of 1 m diameter, a cylinder and a capsule 2 m tall and 1 m across, a 10 m plane facing up. The wedge
    /// is a 1 m ramp whose slope climbs from the front bottom edge (z = -0.5) to the back top edge.
    static std::shared_ptr<Mesh> primitiveMesh(PrimitiveType type);
    /// A course mesh from positions and triangle indices, with flat normals and planar uvs.
    static std::shared_ptr<Mesh> fromTriangles(std::string name, const std::vector<Vec3>& positions,
                                               const std::vector<uint32_t>& indices);

    Bounds bounds() const;
    size_t triangleCount() const { return indices.size() / 3; }
    /// Grows on every change a renderer must re-upload.
    uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

    // Builders that keep the winding rule whatever order the corners come in.
    void addTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
    void addQuad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal);

private:
    uint64_t version_ = 0;
};

using MeshRef = std::shared_ptr<Mesh>;

const char* primitiveName(PrimitiveType t);

}  // namespace rr
