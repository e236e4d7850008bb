/*
 * Generates vertex and index data for the built-in shapes and for custom triangle lists. Flat
 * faces go through addQuad and addTriangle, while round sides are lathed from a profile of rings.
 * Every helper appends to the mesh, so a shape can be built from several calls. Winding matters
 * throughout: the cross product of a triangle's edges must point the same way as its normals.
 */
#include "engine/render/mesh.h"

#include <array>
#include <cassert>
#include <cmath>

namespace rr {

namespace {

// Not normalised: the length is twice the triangle's area, so it is zero for a collapsed triangle
// and its sign test gives the winding.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) { return cross(b - a, c - a); }

// Rings of a surface of revolution about y: each ring is (radius, height, normal's radial and y parts).
struct Ring {
    float radius, y, nr, ny, v;
};

// Turns each ring into segments + 1 vertices. The last repeats the first one's position with u = 1
// instead of 0, so the texture does not run backwards across the seam. Angle 0 points along +z.
void addLathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
    // Indices are offset by what the mesh already holds.
    uint32_t base = uint32_t(m.vertices.size());
    for (const Ring& r : rings)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float cx = std::sin(a), cz = std::cos(a);
            Vec3 n = Vec3{cx * r.nr, r.ny, cz * r.nr}.normalized();
            m.vertices.push_back({{cx * r.radius, r.y, cz * r.radius}, n, {float(s) / float(segments), r.v}});
        }
    uint32_t stride = uint32_t(segments + 1);
    for (uint32_t ring = 0; ring + 1 < rings.size(); ++ring)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            // i0 and i1 are neighbours on this ring, i2 and i3 the ones at the same angles on the
            // next.
            uint32_t i0 = base + ring * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            // Quads that collapse at a pole give one degenerate triangle each; skip it.
            Vec3 n = (m.vertices[i0].normal + m.vertices[i3].normal).normalized();
            // tri is a copy because the list's elements are const and the winding fix below has to
            // swap them.
            for (auto tri : {std::array<uint32_t, 3>{i0, i1, i3}, std::array<uint32_t, 3>{i0, i3, i2}}) {
                Vec3 fn = faceNormal(m.vertices[tri[0]].position, m.vertices[tri[1]].position,
                                     m.vertices[tri[2]].position);
                // A threshold rather than a test for zero: at a sphere's bottom pole the sine of a
                // rounded pi is tiny but not exactly 0.
                if (fn.sqrLength() < 1e-12f) continue;
                // Lets callers list the rings from top to bottom or the reverse.
                if (dot(fn, n) < 0) std::swap(tri[1], tri[2]);
                m.indices.insert(m.indices.end(), tri.begin(), tri.end());
            }
        }
}

// A fan of separate triangles, three vertices per segment. The same corner order serves both
// facings, since addTriangle turns the winding to match n.
void addDisc(Mesh& m, float y, float radius, bool up, int segments) {
    Vec3 n = up ? Vec3::up() : Vec3::down();
    Vertex centre{{0, y, 0}, n, {0.5f, 0.5f}};
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * kPi * float(s) / float(segments), a1 = 2 * kPi * float(s + 1) / float(segments);
        Vertex v0{{std::sin(a0) * radius, y, std::cos(a0) * radius}, n, {0.5f + 0.5f * std::sin(a0), 0.5f + 0.5f * std::cos(a0)}};
        Vertex v1{{std::sin(a1) * radius, y, std::cos(a1) * radius}, n, {0.5f + 0.5f * std::sin(a1), 0.5f + 0.5f * std::cos(a1)}};
        m.addTriangle(centre, v0, v1);
    }
}

}  // namespace

// Accepts corners in either order and swaps b and c when the winding opposes the summed normals.
// Whole vertices are swapped, so uvs stay with their positions. Vertices are not shared between
// calls, which keeps edges sharp.
void Mesh::addTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    uint32_t base = uint32_t(vertices.size());
    Vec3 n = a.normal + b.normal + c.normal;
    bool flip = dot(faceNormal(a.position, b.position, c.position), n) < 0;
    vertices.push_back(a);
    vertices.push_back(flip ? c : b);
    vertices.push_back(flip ? b : c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Corners must run around the edge, since the quad is split along p0-p2. Their direction does not
// matter; the starting corner only decides where the uvs lie.
void Mesh::addQuad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
    Vertex v0{p0, n, {0, 0}}, v1{p1, n, {1, 0}}, v2{p2, n, {1, 1}}, v3{p3, n, {0, 1}};
    addTriangle(v0, v1, v2);
    addTriangle(v0, v2, v3);
}

// Builds a new mesh on each call, centred on the origin. Box and wedge fill a unit cube, while
// cylinder and capsule are 1 wide and 2 high.
std::shared_ptr<Mesh> Mesh::primitiveMesh(PrimitiveType type) {
    auto m = std::make_shared<Mesh>();
    m->primitive = type;
    m->name = primitiveName(type);
    const float h = 0.5f;
    switch (type) {
    case PrimitiveType::Box:
        m->addQuad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, Vec3::right());
        m->addQuad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, Vec3::left());
        m->addQuad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, Vec3::up());
        m->addQuad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, Vec3::down());
        m->addQuad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, Vec3::forward());
        m->addQuad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, Vec3::back());
        break;
    case PrimitiveType::Wedge: {
        // The ramp rises from the bottom edge at -z to the top edge at +z, so its normal points up
        // and back.
        Vec3 slopeN = Vec3{0, 1, -1}.normalized();
        m->addQuad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slopeN);
        m->addQuad({-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, Vec3::down());
        m->addQuad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, Vec3::forward());
        Vertex r0{{h, -h, -h}, Vec3::right(), {0, 0}}, r1{{h, -h, h}, Vec3::right(), {1, 0}},
            r2{{h, h, h}, Vec3::right(), {1, 1}};
        m->addTriangle(r0, r1, r2);
        Vertex l0{{-h, -h, -h}, Vec3::left(), {1, 0}}, l1{{-h, -h, h}, Vec3::left(), {0, 0}},
            l2{{-h, h, h}, Vec3::left(), {0, 1}};
        m->addTriangle(l0, l1, l2);
        break;
    }
    case PrimitiveType::Plane:
        m->addQuad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, Vec3::up());
        // Replaces addQuad's uvs so that u follows x and v follows z: x = -5 gives 0 and x = 5
        // gives 1.
        for (auto& v : m->vertices) v.uv = {(v.position.x + 5) / 10, (v.position.z + 5) / 10};
        break;
    case PrimitiveType::Sphere: {
        std::vector<Ring> rings;
        const int stacks = 12;
        for (int i = 0; i <= stacks; ++i) {
            float phi = kPi * float(i) / float(stacks);  // 0 at the top
            float r = std::sin(phi), y = std::cos(phi);
            rings.push_back({r * h, y * h, r, y, 1 - float(i) / float(stacks)});
        }
        addLathe(*m, rings, 20);
        break;
    }
    case PrimitiveType::Cylinder:
        // The side's normals are purely radial. The discs bring their own vertices, so the rim
        // shades as a hard edge.
        addLathe(*m, {{h, 1, 1, 0, 1}, {h, -1, 1, 0, 0}}, 20);
        addDisc(*m, 1, h, true, 20);
        addDisc(*m, -1, h, false, 20);
        break;
    case PrimitiveType::Capsule: {
        std::vector<Ring> rings;
        const int half = 6;
        for (int i = 0; i <= half; ++i) {  // top cap, centred at y = 0.5
            float phi = 0.5f * kPi * float(i) / float(half);
            rings.push_back({std::sin(phi) * h, 0.5f + std::cos(phi) * h, std::sin(phi), std::cos(phi), 1 - float(i) / 24});
        }
        // Both caps include a full-radius ring, at y = 0.5 and y = -0.5; the lathe joins these two
        // to form the straight side. v runs 1 to 0.75 on the top cap and 0.5 to 0.25 here, leaving
        // 0.75 to 0.5 for the side.
        for (int i = 0; i <= half; ++i) {  // bottom cap, centred at y = -0.5
            float phi = 0.5f * kPi + 0.5f * kPi * float(i) / float(half);
            rings.push_back({std::sin(phi) * h, -0.5f + std::cos(phi) * h, std::sin(phi), std::cos(phi), 0.5f - float(i) / 24});
        }
        addLathe(*m, rings, 20);
        break;
    }
    case PrimitiveType::Custom:
        // Yields a mesh with no vertices.
        break;
    }
    return m;
}

// Gives each triangle its own three vertices and one face normal, so surfaces shade flat. Unlike
// addTriangle it keeps the given winding, which decides the side the normal faces. An index beyond
// positions throws std::out_of_range.
std::shared_ptr<Mesh> Mesh::fromTriangles(std::string name, const std::vector<Vec3>& positions,
                                          const std::vector<uint32_t>& indices) {
    assert(indices.size() % 3 == 0);
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->vertices.reserve(indices.size());
    m->indices.reserve(indices.size());
    // Where asserts are compiled out, this bound drops one or two leftover indices.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3 a = positions.at(indices[i]), b = positions.at(indices[i + 1]), c = positions.at(indices[i + 2]);
        Vec3 n = faceNormal(a, b, c).normalized();
        // Planar uvs along the face's dominant axis give textures a steady scale across a course.
        auto uv = [&](Vec3 p) -> Vec2 {
            Vec3 an{std::abs(n.x), std::abs(n.y), std::abs(n.z)};
            // One texture repeat spans 4 units. A normal of (0, 0.8, 0.6) projects along y, so x =
            // 8, z = 2 gives uv (2, 0.5). Ties go to y, then x.
            if (an.y >= an.x && an.y >= an.z) return {p.x * 0.25f, p.z * 0.25f};
            if (an.x >= an.z) return {p.z * 0.25f, p.y * 0.25f};
            return {p.x * 0.25f, p.y * 0.25f};
        };
        uint32_t base = uint32_t(m->vertices.size());
        m->vertices.push_back({a, n, uv(a)});
        m->vertices.push_back({b, n, uv(b)});
        m->vertices.push_back({c, n, uv(c)});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
    }
    return m;
}

Bounds Mesh::bounds() const {
    if (vertices.empty()) return {};
    // Starts from a real vertex, so a mesh far from the origin does not get a box stretched to
    // include it.
    Bounds b{vertices[0].position, vertices[0].position};
    for (const auto& v : vertices)
        for (int i = 0; i < 3; ++i) {
            b.min[i] = std::min(b.min[i], v.position[i]);
            b.max[i] = std::max(b.max[i], v.position[i]);
        }
    return b;
}

// primitiveMesh also uses these strings as mesh names.
const char* primitiveName(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::Box: return "Box";
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Wedge: return "Wedge";
    case PrimitiveType::Plane: return "Plane";
    case PrimitiveType::Custom: return "Custom";
    }
    return "?";
}

}  // namespace rr
