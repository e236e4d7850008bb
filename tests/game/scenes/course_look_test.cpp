// What a course looks like, as the renderer will draw it: no two surfaces that face the same way lie in
// one plane over the same patch, where the depth test cannot choose and the picture flickers between
// them as the camera moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/graphic.h"
#include "game/content/course.h"
#include "game/scenes/course_builder.h"
#include "game/scenes/stadium_build.h"
#include "game/world/camera_follow_prototype.h"
#include "game/world/environment.h"
#include "gameplay_fixture.h"

namespace rr::game {
namespace {

struct Triangle {
    Vec3 p[3];
    Vec3 normal;
    const MeshRenderer* owner;
};

std::vector<Triangle> worldTriangles(RenderWorld& world) {
    std::vector<Triangle> out;
    for (const MeshRenderer* r : world.renderers()) {
        if (!r->mesh) continue;
        Mat4 m = r->localToWorld();
        const Mesh& mesh = *r->mesh;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            Triangle t{};
            for (int k = 0; k < 3; ++k) t.p[k] = m.transformPoint(mesh.vertices[mesh.indices[i + size_t(k)]].position);
            Vec3 n = cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
            if (n.sqrLength() < 1e-10f) continue;
            t.normal = n.normalized();
            t.owner = r;
            out.push_back(t);
        }
    }
    return out;
}

using Poly = std::vector<Vec2>;

float area(const Poly& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// The part of `subject` inside the convex, counter-clockwise `clip` (Sutherland and Hodgman).
Poly clipTo(Poly subject, const Poly& clip) {
    for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        Vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
        auto inside = [&](Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0; };
        auto cut = [&](Vec2 p, Vec2 q) {
            float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            float d2 = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
            float t = d1 / (d1 - d2);
            return p + (q - p) * t;
        };
        Poly out;
        for (size_t i = 0; i < subject.size(); ++i) {
            Vec2 p = subject[i], q = subject[(i + 1) % subject.size()];
            if (inside(q)) {
                if (!inside(p)) out.push_back(cut(p, q));
                out.push_back(q);
            } else if (inside(p)) {
                out.push_back(cut(p, q));
            }
        }
        subject = std::move(out);
    }
    return subject;
}

bool boxesMeet(const Triangle& a, const Triangle& b) {
    for (int axis = 0; axis < 3; ++axis) {
        auto [aMin, aMax] = std::minmax({a.p[0][axis], a.p[1][axis], a.p[2][axis]});
        auto [bMin, bMax] = std::minmax({b.p[0][axis], b.p[1][axis], b.p[2][axis]});
        if (aMax < bMin || bMax < aMin) return false;
    }
    return true;
}

// Two triangles facing the same way in the same plane, and how much of them lies over the other.
float sharedArea(const Triangle& a, const Triangle& b) {
    Vec3 n = a.normal;
    Vec3 an{std::abs(n.x), std::abs(n.y), std::abs(n.z)};
    int drop = an.x >= an.y && an.x >= an.z ? 0 : (an.y >= an.z ? 1 : 2);
    auto flat = [&](const Triangle& t) {
        Poly p;
        for (Vec3 v : t.p) p.push_back(drop == 0 ? Vec2{v.y, v.z} : (drop == 1 ? Vec2{v.z, v.x} : Vec2{v.x, v.y}));
        if (area(p) < 0) std::reverse(p.begin(), p.end());
        return p;
    };
    return std::abs(area(clipTo(flat(a), flat(b))));
}

struct Fight {
    std::string a, b;
    Vec3 normal;
    float area;
};

// Two surfaces of one material that has no texture, or lays it by the world position, draw the very
// same pixels wherever they overlap, so it does not matter which one the depth test keeps.
bool lookAlike(const MeshRenderer& a, const MeshRenderer& b) {
    return a.material == b.material && a.material &&
           (a.material->mainTexture().empty() || a.material->getFloat("_WorldUV") > 0);
}

/// Pairs of surfaces that look different, face the same way, lie in one plane within a millimetre, and
/// overlap by more than a square centimetre.
std::vector<Fight> coplanarOverlaps(RenderWorld& world) {
    std::vector<Triangle> tris = worldTriangles(world);
    // Triangles gathered by their plane: the normal to two places and the offset to the millimetre,
    // with the neighbouring offsets searched too so a plane at a rounding edge is not missed.
    std::map<std::tuple<int, int, int, long>, std::vector<size_t>> planes;
    auto key = [](const Triangle& t, long shift) {
        return std::tuple{int(std::lround(t.normal.x * 100)), int(std::lround(t.normal.y * 100)),
                          int(std::lround(t.normal.z * 100)), long(std::lround(dot(t.normal, t.p[0]) * 1000)) + shift};
    };
    for (size_t i = 0; i < tris.size(); ++i) planes[key(tris[i], 0)].push_back(i);
    auto zMin = [&](size_t i) { return std::min({tris[i].p[0].z, tris[i].p[1].z, tris[i].p[2].z}); };
    auto zMax = [&](size_t i) { return std::max({tris[i].p[0].z, tris[i].p[1].z, tris[i].p[2].z}); };
    std::vector<Fight> out;
    for (const auto& [k, own] : planes) {
        // This plane's triangles and the next offset's, swept along the course so that only those
        // whose stretches meet are compared.
        std::vector<std::pair<size_t, bool>> near;
        for (size_t i : own) near.push_back({i, true});
        auto next = planes.find(std::tuple{std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k) + 1});
        if (next != planes.end())
            for (size_t i : next->second) near.push_back({i, false});
        std::sort(near.begin(), near.end(), [&](auto& x, auto& y) { return zMin(x.first) < zMin(y.first); });
        for (size_t n = 0; n < near.size(); ++n)
            for (size_t m = n + 1; m < near.size() && zMin(near[m].first) <= zMax(near[n].first); ++m) {
                if (!near[n].second && !near[m].second) continue;  // the next plane's own pairs are its turn
                const Triangle &a = tris[near[n].first], &b = tris[near[m].first];
                if (dot(a.normal, b.normal) < 0.9999f || std::abs(dot(a.normal, b.p[0] - a.p[0])) > 1e-3f) continue;
                if (lookAlike(*a.owner, *b.owner) || !boxesMeet(a, b)) continue;
                if (float area = sharedArea(a, b); area > 1e-4f) {
                    out.push_back({a.owner->gameObject().name, b.owner->gameObject().name, a.normal, area});
                    if (out.size() > 20) return out;
                }
            }
    }
    return out;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool build(Runtime& rt, const std::string& text, const std::string& file) {
    CourseError err;
    auto plan = parseCourse(text, file, err);
    EXPECT_TRUE(plan) << err.message();
    if (!plan) return false;
    // Courses may point at the gameplay scene's camera and white fade.
    rt.createObject("Main_Camera").addComponent<CameraFollowPrototype>();
    rt.createObject("FadeWhitecolor").addComponent<ui::Image>();
    GameObject& slot = rt.createObject("Level");
    EXPECT_TRUE(buildCourse(rt, *plan, slot.transform(), err)) << err.message();
    rt.frame(0.02);
    return true;
}

std::string describe(const std::vector<Fight>& fights) {
    std::string s;
    for (const Fight& f : fights)
        s += fmt::format("  {} and {} facing ({:.2f}, {:.2f}, {:.2f}): {:.3f} m2\n", f.a, f.b, f.normal.x, f.normal.y,
                         f.normal.z, f.area);
    return s;
}

// A kicker on a road of its own width: its sides must not lie over the road's sides.
TEST(CourseLook, ARampOnARoadOfItsWidthSharesNoFaceWithIt) {
    const char* text = R"({"format": 1, "name": "Kick", "finish": [0, 0, 40],
      "materials": {"road": {"color": [0.5, 0.5, 0.5]}, "ramp": {"color": [0.3, 0.8, 0.3], "texture": "wood"}},
      "pieces": [
        {"name": "Road", "position": [0, -0.5, 10], "size": [6, 1, 40], "material": "road", "layer": "ground"},
        {"name": "Kicker", "shape": "ramp", "position": [0, 0, 10], "size": [6, 1.2, 5], "material": "ramp"},
        {"name": "Landing", "shape": "ramp", "position": [0, 0, 24], "size": [6, 1, 5], "rotation": [0, 180, 0],
         "material": "ramp"},
        {"name": "Table", "position": [0, 0.2, 32], "size": [6, 1.4, 4], "material": "ramp"}]})";
    Runtime rt;
    ASSERT_TRUE(build(rt, text, "kick.json"));
    std::vector<Fight> fights = coplanarOverlaps(rt.service<RenderWorld>());
    EXPECT_TRUE(fights.empty()) << describe(fights);
}

TEST(CourseLook, NoShippedCourseHasSurfacesFightingInOnePlane) {
    CourseError err;
    auto index = parseCourseIndex(slurp(courseDataDir() / "index.json"), "index.json", err);
    ASSERT_TRUE(index) << err.message();
    std::vector<std::string> files;
    for (const CourseSlotEntry& e : index->classic) files.push_back(e.file);
    for (const CourseSlotEntry& e : index->difficult) files.push_back(e.file);
    for (const TournamentEntry& e : index->tournament) files.push_back(e.file);
    for (const std::string& file : files) {
        if (file.empty()) continue;
        Runtime rt;
        ASSERT_TRUE(build(rt, slurp(courseDataDir() / file), file));
        std::vector<Fight> fights = coplanarOverlaps(rt.service<RenderWorld>());
        EXPECT_TRUE(fights.empty()) << file << ":\n" << describe(fights);
    }
}

// The scenery's meshes are made once for a course and kept: building the same course again takes
// them, and a course of another length or theme gets scenery of its own.
TEST(CourseLook, SceneryIsMadeOnceForACourseAndAnewForAnother) {
    struct Built {
        Runtime rt;  // alive to the end, so no mesh of one build can share an address with another's
        std::vector<const Mesh*> meshes;
        size_t standVertices = 0;
        void build(const StadiumExtent& e, CourseTheme theme) {
            GameObject& root = buildStadium(rt, rt.createObject("Holder").transform(), e, theme);
            for (const MeshRenderer* r : root.getComponentsInChildren<MeshRenderer>()) meshes.push_back(r->mesh.get());
            standVertices = rt.find("Stands0")->getComponent<MeshRenderer>()->mesh->vertices.size();
        }
    };
    const StadiumExtent course{0, 300, -8}, longer{0, 700, -8};
    Built first, again, other, arena;
    first.build(course, CourseTheme::Stadium);
    again.build(course, CourseTheme::Stadium);
    EXPECT_EQ(again.meshes, first.meshes);
    arena.build(course, CourseTheme::Arena);
    EXPECT_GT(arena.standVertices, first.standVertices);  // the arena's stands have more tiers
    other.build(longer, CourseTheme::Arena);
    EXPECT_GT(other.meshes.size(), arena.meshes.size());  // more stretches of stands
}

// The grey world of classic level 8 hides the stadium its course builds around itself until the
// colours come back; every other level shows it.
TEST(CourseLook, TheGreyLevelHidesItsStadiumUntilTheColoursReturn) {
    for (int level : {EnvironmentManager::kGreyLevel - 1, EnvironmentManager::kGreyLevel}) {
        SCOPED_TRACE(level);
        test::GameplayRun run(mode::kClassic, level);
        run.frame();
        GameObject* stadium = run.rt.find("StadiumEnvironment");
        ASSERT_TRUE(stadium);
        EXPECT_EQ(stadium->activeInHierarchy(), level != EnvironmentManager::kGreyLevel);
        EnvironmentManager::instance->ResetColors();
        EXPECT_TRUE(stadium->activeInHierarchy());
    }
}

}  // namespace
}  // namespace rr::game
