#include "game/scenes/stadium_build.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "game/core/texture_noise.h"

namespace rr::game {

namespace {

// Texels a metre for the world-laid textures: one tile every four metres.
constexpr float kWorldUv = 0.25f;

struct ThemeLook {
    const char* ground;
    Color groundColor;
    const char* road;
    Color roadColor;
    const char* ramp;
    Color rampColor;
    Color skyTop, skyHorizon;
    float clouds;
    Color hills;
    Color flags[3];
};

const ThemeLook& lookOf(CourseTheme t) {
    static const ThemeLook stadium{"grass", {0.85f, 0.85f, 0.8f, 1}, "track", {1, 1, 1, 1}, "wood", {0.95f, 0.75f, 0.5f, 1},
                                   {0.22f, 0.45f, 0.85f, 1}, {0.72f, 0.83f, 0.95f, 1}, 0.65f, {0.55f, 0.7f, 0.5f, 1},
                                   {{0.95f, 0.2f, 0.15f, 1}, {0.98f, 0.85f, 0.1f, 1}, {0.15f, 0.4f, 0.95f, 1}}};
    static const ThemeLook quarry{"sand", {1, 1, 1, 1}, "rock", {1, 0.95f, 0.9f, 1}, "wood", {0.85f, 0.6f, 0.4f, 1},
                                  {0.3f, 0.5f, 0.8f, 1}, {0.9f, 0.82f, 0.7f, 1}, 0.3f, {0.8f, 0.6f, 0.42f, 1},
                                  {{0.95f, 0.5f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.95f, 0.95f, 0.95f, 1}}};
    static const ThemeLook arena{"grass", {0.6f, 0.8f, 0.62f, 1}, "asphalt", {0.42f, 0.43f, 0.47f, 1}, "stripes",
                                 {0.95f, 0.85f, 0.25f, 1}, {0.12f, 0.2f, 0.45f, 1}, {0.6f, 0.62f, 0.75f, 1}, 0.7f,
                                 {0.4f, 0.5f, 0.45f, 1},
                                 {{0.6f, 0.2f, 0.85f, 1}, {0.1f, 0.85f, 0.85f, 1}, {0.95f, 0.95f, 0.95f, 1}}};
    switch (t) {
        case CourseTheme::Quarry: return quarry;
        case CourseTheme::Arena: return arena;
        case CourseTheme::Stadium: break;
    }
    return stadium;
}

MaterialRef worldMaterial(RenderWorld& world, const std::string& name, const char* texture, Color color,
                          float specular = 0) {
    MaterialRef m = world.createMaterial("Stadium/" + name, ShaderKind::Lit, color);
    if (texture) m->setMainTexture(texture);
    m->setFloat("_WorldUV", kWorldUv);
    m->setFloat("_Specular", specular);
    return m;
}

// What each piece of the scenery is painted with; the materials are the scene's own.
enum class Paint { Ground, Seats, Concrete, Barrier, Steel, Lamp, Hills, Flag0, Flag1, Flag2, Count };

struct Piece {
    std::string name;
    MeshRef mesh;
    Paint paint;
};

class Pieces {
public:
    void add(const std::string& name, MeshBuilder& mesh, Paint paint) {
        if (!mesh.empty()) list.push_back({name, mesh.build(), paint});
    }
    std::vector<Piece> list;
};

// The stands of one stretch: tiers climbing away from the course, a roof on columns, the crowd on the
// tiers' faces.
void standBlock(MeshBuilder& seats, MeshBuilder& concrete, float z0, float z1, float floor,
                float x0, int tiers) {
    const float depth = 2.2f, rise = 1.3f, len = z1 - z0, mid = (z0 + z1) * 0.5f;
    for (int i = 0; i < tiers; ++i) {
        float h = 2.2f + rise * float(i), x = x0 - depth * (float(i) + 0.5f);
        seats.box({x, floor + h * 0.5f, mid}, {depth, h, len});
    }
    const float back = x0 - depth * float(tiers), top = floor + 2.2f + rise * float(tiers);
    concrete.box({back - 0.4f, (floor - 0.3f + top + 3) * 0.5f, mid}, {0.8f, top + 3.3f - floor, len + 0.4f});
    for (float z = z0 + 2; z <= z1 - 1; z += 12) concrete.rod({x0 - 1.5f, floor - 0.3f, z}, {x0 - 1.5f, top + 3.4f, z}, 0.18f, 6);
    concrete.box({(x0 + back) * 0.5f - 0.6f, top + 3.6f, mid}, {x0 - back + 2.6f, 0.35f, len + 0.6f}, {0, 0, -6});
    // The ends of the block.
    // The ends of the block, standing a little proud of the tiers so no face of theirs lies on a tier's.
    for (float z : {z0 - 0.2f, z1 + 0.2f})
        concrete.box({(x0 + 0.15f + back - 0.8f) * 0.5f, floor + (top - floor) * 0.5f, z},
                     {x0 + 0.15f - back + 0.8f, top - floor + 0.1f, 0.4f});
}

// A strip of hills from `x0` out to `x1`, rising with the distance, noisy along z.
void hills(MeshBuilder& m, float x0, float x1, float z0, float z1, float floor, float height, int seed) {
    const int along = int((z1 - z0) / 40) + 1, across = 4;
    auto heightAt = [&](int i, int j) {
        float n = smoothNoise(float(i) * 8, float(j) * 24 + float(seed) * 40, 32, seed);
        float rise = float(j) / float(across);
        return floor + height * rise * (0.35f + 0.9f * n) - 2;
    };
    auto point = [&](int i, int j) {
        return Vec3{x0 + (x1 - x0) * float(j) / float(across), heightAt(i, j), z0 + (z1 - z0) * float(i) / float(along)};
    };
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < across; ++j) {
            Vec3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            Vec3 n = cross(b - a, d - a).normalized();
            if (n.y < 0) n = -n;
            m.quad(a, b, c, d, n);
        }
}

}  // namespace

CourseTheme courseThemeOf(std::string_view file) {
    auto slash = file.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    if (base.starts_with("difficult")) return CourseTheme::Quarry;
    if (base.starts_with("tournament")) return CourseTheme::Arena;
    return CourseTheme::Stadium;
}

void themeMaterial(Material& m, std::string_view name, CourseTheme theme) {
    const ThemeLook& look = lookOf(theme);
    auto apply = [&](const char* texture, Color c) {
        m.setMainTexture(texture);
        c.a = m.color().a;
        m.setColor(c);
    };
    if (name == "road") apply(look.road, look.roadColor);
    else if (name == "ramp") apply(look.ramp, look.rampColor);
    else if (name == "dirt") apply(look.ground, look.groundColor);
}

namespace {

// The scenery's meshes, which depend on the course's extent and theme alone.
std::vector<Piece> sceneryPieces(const StadiumExtent& e, CourseTheme theme) {
    Pieces out;
    const float floor = e.floorY, z0 = e.zMin - 60, z1 = e.zMax + 60;

    // The ground to the horizon, a little under the course's own terrain so the two never fight.
    MeshBuilder ground("Ground");
    ground.quad({-900, floor - 0.06f, z0 - 600}, {-900, floor - 0.06f, z1 + 600}, {500, floor - 0.06f, z1 + 600},
                {500, floor - 0.06f, z0 - 600}, Vec3::up());
    out.add("Ground", ground, Paint::Ground);

    // Stretch by stretch along the course, so the renderer leaves out what the camera does not see.
    constexpr float kStretch = 80, kStandX = -47, kBarrierX = -43;
    const int tiers = theme == CourseTheme::Arena ? 9 : (theme == CourseTheme::Quarry ? 4 : 7);
    int n = 0;
    for (float z = z0; z < z1; z += kStretch, ++n) {
        const std::string at = std::to_string(n);
        // Few draws a stretch: the software renderer pays for each one.
        MeshBuilder seats("Seats"), concrete("Concrete"), barrier("Barrier"), steel("Steel"), lamps("Lamps"), flags("Flags");
        standBlock(seats, concrete, z + 2, z + kStretch - 2, floor, kStandX, tiers);
        // Boards along both sides of the course's ground.
        for (float bz = z; bz < z + kStretch - 0.1f; bz += 4) {
            barrier.box({kBarrierX, floor + 0.6f, bz + 2}, {0.3f, 1.2f, 3.9f});
            barrier.box({-kBarrierX, floor + 0.6f, bz + 2}, {0.3f, 1.2f, 3.9f});
        }
        // Flags on poles in front of the stands, one colour a stretch.
        for (float fz = z + 8; fz < z + kStretch - 4; fz += 16) {
            steel.rod({kBarrierX - 1.5f, floor, fz}, {kBarrierX - 1.5f, floor + 8, fz}, 0.06f, 6);
            flags.box({kBarrierX - 1.5f, floor + 7.2f, fz + 0.95f}, {0.04f, 1.2f, 1.8f});
        }
        // A floodlight tower a stretch, its lamps facing the course.
        {
            const float tx = kStandX - 2.2f * float(tiers) - 4, tz = z + kStretch * 0.5f, top = floor + 32;
            steel.rod({tx, floor, tz}, {tx, top, tz}, 0.5f, 8);
            steel.box({tx + 0.6f, top + 1.2f, tz}, {0.5f, 3.2f, 5.4f});
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    lamps.box({tx + 0.9f, top + 0.4f + 1.5f * float(r), tz - 1.7f + 1.7f * float(c)}, {0.12f, 1.1f, 1.4f});
        }
        out.add("Stands" + at, seats, Paint::Seats);
        out.add("StandFrame" + at, concrete, Paint::Concrete);
        out.add("Barriers" + at, barrier, Paint::Barrier);
        out.add("Masts" + at, steel, Paint::Steel);
        out.add("Floodlights" + at, lamps, Paint::Lamp);
        out.add("Flags" + at, flags, Paint(int(Paint::Flag0) + n % 3));
    }

    // Hills beyond the stands and behind the camera's side, rising into the haze.
    MeshBuilder far("Hills"), near("Hills");
    hills(far, -120, -420, z0 - 400, z1 + 400, floor, 70, 3);
    hills(near, 160, 460, z0 - 400, z1 + 400, floor, 50, 7);
    out.add("HillsFar", far, Paint::Hills);
    out.add("HillsNear", near, Paint::Hills);
    return std::move(out.list);
}

// Nothing changes the meshes once built, so a process keeps the last course's: riding one course again
// (a retry, a replay's verification) builds its scenery once.
std::shared_ptr<const std::vector<Piece>> cachedSceneryPieces(const StadiumExtent& e, CourseTheme theme) {
    struct Cache {
        std::mutex m;
        StadiumExtent extent;
        CourseTheme theme = CourseTheme::Stadium;
        std::shared_ptr<const std::vector<Piece>> pieces;
    };
    static Cache cache;
    std::lock_guard lock(cache.m);
    const StadiumExtent& c = cache.extent;
    if (!cache.pieces || c.zMin != e.zMin || c.zMax != e.zMax || c.floorY != e.floorY || cache.theme != theme) {
        cache.pieces = std::make_shared<const std::vector<Piece>>(sceneryPieces(e, theme));
        cache.extent = e;
        cache.theme = theme;
    }
    return cache.pieces;
}

}  // namespace

GameObject& buildStadium(Runtime& rt, Transform& parent, const StadiumExtent& e, CourseTheme theme) {
    const ThemeLook& look = lookOf(theme);
    RenderWorld& world = rt.service<RenderWorld>();
    world.settings.skyTop = look.skyTop;
    world.settings.skyHorizon = look.skyHorizon;
    world.settings.cloudCover = look.clouds;

    std::array<MaterialRef, size_t(Paint::Count)> paints;
    paints[size_t(Paint::Ground)] = worldMaterial(world, "Ground", look.ground, lerp(look.groundColor, look.hills, 0.2f));
    paints[size_t(Paint::Seats)] = worldMaterial(world, "Seats", "crowd", {1, 1, 1, 1});
    paints[size_t(Paint::Concrete)] = worldMaterial(world, "Concrete", "concrete", {0.85f, 0.85f, 0.88f, 1});
    MaterialRef barrierMat = makeMaterial("Stadium/Barrier", ShaderKind::Lit, {1, 1, 1, 1});
    barrierMat->setMainTexture("barrier");
    barrierMat->setFloat("_Specular", 0);
    paints[size_t(Paint::Barrier)] = barrierMat;
    MaterialRef steelMat = makeMaterial("Stadium/Steel", ShaderKind::Lit, {0.55f, 0.57f, 0.6f, 1});
    steelMat->setFloat("_Specular", 2);
    paints[size_t(Paint::Steel)] = steelMat;
    paints[size_t(Paint::Lamp)] = makeMaterial("Stadium/Lamp", ShaderKind::Unlit, {1, 0.97f, 0.85f, 1});
    paints[size_t(Paint::Hills)] = worldMaterial(world, "Hills", "hills", look.hills);
    for (int i = 0; i < 3; ++i) {
        MaterialRef flag = makeMaterial("Stadium/Flag" + std::to_string(i), ShaderKind::Lit, look.flags[i]);
        flag->setFloat("_Specular", 0);
        paints[size_t(Paint::Flag0) + size_t(i)] = flag;
    }

    GameObject& root = rt.createObject("StadiumEnvironment", &parent);
    const auto pieces = cachedSceneryPieces(e, theme);
    for (const Piece& p : *pieces) {
        GameObject& go = rt.createObject(p.name, &root.transform());
        auto& r = go.addComponent<MeshRenderer>(p.mesh, paints[size_t(p.paint)]);
        r.receiveShadows = false;
    }
    return root;
}

}  // namespace rr::game
