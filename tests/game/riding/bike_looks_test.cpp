// The bikes' meshes as the renderer lights them: tyres that shade smoothly all the way round, every
// face lit from the side it faces, and no tube of the frame showing through a tyre's wall.
#include "game/riding/bike_looks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace rr::game {
namespace {

const BikeFrame kFrame{-0.3f, 1.45f, 0.38f};

// Where a point of a tyre's surface sits against the circle through the middle of its section.
struct TyreSection {
    float core;            // the circle's radius
    float radial, axial;   // the section's half depth and half width
    Vec3 out(Vec3 p) const {
        Vec3 r{0, p.y, p.z};
        return p - r.normalized() * core;  // from the circle to the point
    }
    /// Below 1 inside the tyre's wall.
    float depth(Vec3 p) const {
        Vec3 o = out(p);
        float r = Vec3{0, o.y, o.z}.length();
        return std::hypot(o.x / axial, r / radial);
    }
};

TyreSection sectionOf(const Mesh& tyre) {
    Bounds b = tyre.bounds();
    float outer = b.max.y, inner = outer;
    for (const Vertex& v : tyre.vertices) inner = std::min(inner, Vec3{0, v.position.y, v.position.z}.length());
    return {(outer + inner) * 0.5f, (outer - inner) * 0.5f, b.max.x};
}


TEST(BikeLooks, TyresShadeSmoothlyAllTheWayRound) {
    for (int look = 0; look < kBikeLooks; ++look) {
        SCOPED_TRACE(look + 1);
        const BikeLookMeshes m = bikeLookMeshes(look, kFrame);
        const Mesh& tyre = *m.tyre;
        const TyreSection s = sectionOf(tyre);
        EXPECT_NEAR(tyre.bounds().max.y, kFrame.wheelRadius, 1e-3);
        // Where triangles meet, their corners share one normal: a crease between tread and wall is what
        // catches the light as a thin bright line.
        std::map<std::tuple<long, long, long>, Vec3> normals;
        for (const Vertex& v : tyre.vertices) {
            auto key = std::tuple{std::lround(v.position.x * 1e4), std::lround(v.position.y * 1e4), std::lround(v.position.z * 1e4)};
            auto [it, fresh] = normals.try_emplace(key, v.normal);
            if (!fresh) {
                ASSERT_GT(dot(it->second, v.normal), std::cos(5 * kDeg2Rad)) << "a crease in the tyre";
            }
            ASSERT_NEAR(v.normal.length(), 1, 1e-3);
            ASSERT_GT(dot(v.normal, s.out(v.position)), 0) << "a normal pointing into the tyre";
        }
    }
}

TEST(BikeLooks, EveryFaceIsLitFromTheSideItFaces) {
    for (int look = 0; look < kBikeLooks; ++look) {
        SCOPED_TRACE(look + 1);
        const BikeLookMeshes m = bikeLookMeshes(look, kFrame);
        std::vector<const Mesh*> meshes{m.tyre.get()};
        for (const auto* parts : {&m.body, &m.fork, &m.swing, &m.wheel})
            for (const BikeLookMesh& p : *parts) meshes.push_back(p.mesh.get());
        for (const Mesh* mesh : meshes)
            for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                const Vertex &a = mesh->vertices[mesh->indices[i]], &b = mesh->vertices[mesh->indices[i + 1]],
                             &c = mesh->vertices[mesh->indices[i + 2]];
                Vec3 face = cross(b.position - a.position, c.position - a.position);
                ASSERT_GT(dot(face, a.normal + b.normal + c.normal), 0) << mesh->name << " triangle " << i / 3;
            }
    }
}

// The frame, fork and swing arm hang on the body; the wheels turn and ride up and down on their
// springs. A part inside a tyre's wall pokes out through it as a sliver of another colour.
TEST(BikeLooks, NothingOfTheFrameShowsThroughATyre) {
    for (int look = 0; look < kBikeLooks; ++look) {
        SCOPED_TRACE(look + 1);
        const BikeLookMeshes m = bikeLookMeshes(look, kFrame);
        const TyreSection s = sectionOf(*m.tyre);
        for (float axle : {kFrame.wheelBase * 0.5f, -kFrame.wheelBase * 0.5f})
            for (const auto* parts : {&m.body, &m.fork, &m.swing})
                for (const BikeLookMesh& p : *parts)
                    for (const Vertex& v : p.mesh->vertices) {
                        Vec3 local = v.position - Vec3{0, kFrame.axleY, axle};
                        ASSERT_GT(s.depth(local), 1.05f) << "a part at (" << v.position.x << ", " << v.position.y
                                                          << ", " << v.position.z << ")";
                    }
    }
}

}  // namespace
}  // namespace rr::game
