#include "app/autopilot/course_view.h"

#include <cmath>

#include "engine/physics/physics_world.h"

namespace rr::app {

namespace {
// Rays start this far above the bike, so a ramp rising ahead is seen from above, and reach this far
// down, so a pit is told from a drop to a lower road.
constexpr float kRayRise = 8;
constexpr float kRayReach = 60;
// The level ray ahead runs at axle height, below the main body's origin.
constexpr float kWheelHeight = -0.2f;
constexpr float kWallReach = 20;
/// The first ground a ray meets, looking past the bike's own load: the ball and its carrier sit on
/// the default layer, which courses may also use for ground.
bool groundRay(PhysicsWorld& world, Vec3 from, Vec3 dir, float reach, uint32_t mask, RaycastHit& hit) {
    for (int tries = 0; tries < 4; ++tries) {
        if (!world.raycast(from, dir, reach, mask, hit)) return false;
        GameObject* go = hit.collider ? &hit.collider->gameObject() : nullptr;
        bool riderLoad = go && (go->compareTag("Player") || go->name == "Steel Ball");
        if (!riderLoad) return true;
        const float skip = hit.distance + 0.01f;
        from = from + dir * skip;
        reach -= skip;
        if (reach <= 0) return false;
    }
    return false;
}

}  // namespace

std::optional<float> CourseAhead::groundAt(float z) const {
    float f = z - originZ + float(kBehind);
    if (f < 0 || f > float(kSamples - 1)) return std::nullopt;
    int i = int(std::floor(f));
    if (i >= kSamples - 1) return height[size_t(kSamples - 1)];
    const auto& a = height[size_t(i)];
    const auto& b = height[size_t(i + 1)];
    // Between a sample over void and one over ground, the edge is taken halfway.
    if (!a || !b) {
        float t = f - float(i);
        if (a && t <= 0.5f) return a;
        if (b && t >= 0.5f) return b;
        return std::nullopt;
    }
    return *a + (*b - *a) * (f - float(i));
}

float CourseAhead::slopeAt(float z) const {
    auto a = groundAt(z - 0.75f), b = groundAt(z + 0.75f);
    if (!a || !b || std::fabs(*b - *a) > 2.5f) return 0;  // a step or a lip is no slope to land on
    return std::atan2(*b - *a, 1.5f) * kRad2Deg;
}

void CourseAhead::findPit(float fromZ, float roadHeight) {
    pitFrom.reset();
    pitTo.reset();
    for (float z = std::floor(fromZ) + 1; z <= originZ + float(kAhead); z += 1) {
        auto g = groundAt(z);
        bool hole = !g || *g < roadHeight - kPitDepth;
        if (hole && !pitFrom) pitFrom = z;
        if (!hole && pitFrom) {
            pitTo = z;
            return;
        }
    }
}

std::optional<Landing> predictLanding(const BikeReading& bike, const CourseAhead& ahead, float gravity) {
    // The wheels sit about half a metre under the main body's origin.
    constexpr float kWheelDrop = 0.55f;
    constexpr float kStep = 0.02f;
    for (float t = kStep; t < 4.f; t += kStep) {
        float z = bike.position.z + bike.velocity.z * t;
        float y = bike.position.y + bike.velocity.y * t - 0.5f * gravity * t * t - kWheelDrop;
        auto g = ahead.groundAt(z);
        if (!g) {
            if (z > ahead.originZ + float(CourseAhead::kAhead)) return std::nullopt;
            continue;
        }
        if (y <= *g) return Landing{t, z, ahead.slopeAt(z)};
    }
    return std::nullopt;
}

CourseAhead lookAhead(Runtime& rt, const BikeReading& bike, uint32_t groundMask) {
    PhysicsWorld& world = PhysicsWorld::of(rt);
    CourseAhead view;
    view.originZ = std::round(bike.position.z);
    const Vec3 down{0, -1, 0};
    for (int i = 0; i < CourseAhead::kSamples; ++i) {
        Vec3 from{bike.position.x, bike.position.y + kRayRise, view.originZ + float(i - CourseAhead::kBehind)};
        RaycastHit hit;
        if (groundRay(world, from, down, kRayReach, groundMask, hit)) view.height[size_t(i)] = hit.point.y;
    }
    // Pit edges to a few centimetres: a hop over a slot has to be timed closer than a metre.
    const float road = view.groundAt(bike.position.z).value_or(bike.position.y - 0.7f);
    view.findPit(bike.position.z, road);
    auto holeAt = [&](float z) {
        RaycastHit h;
        return !groundRay(world, {bike.position.x, bike.position.y + kRayRise, z}, down, kRayReach, groundMask, h) ||
               h.point.y < road - CourseAhead::kPitDepth;
    };
    auto refine = [&](float solid, float hole) {
        for (int i = 0; i < 5; ++i) {
            float mid = 0.5f * (solid + hole);
            (holeAt(mid) ? hole : solid) = mid;
        }
        return 0.5f * (solid + hole);
    };
    if (view.pitFrom) view.pitFrom = refine(*view.pitFrom - 1, *view.pitFrom);
    if (view.pitTo) view.pitTo = refine(*view.pitTo, *view.pitTo - 1);

    RaycastHit wall;
    Vec3 axle = bike.position + Vec3{0, kWheelHeight, 0};
    if (groundRay(world, axle, Vec3{0, 0, 1}, kWallReach, groundMask, wall) && wall.normal.z < -0.7f) {
        view.wallAt = wall.distance;
        // Feel for the top of the face with rays from above, just past where the level ray met it.
        RaycastHit top;
        Vec3 over{bike.position.x, bike.position.y + kRayRise, wall.point.z + 0.05f};
        if (groundRay(world, over, down, kRayReach, groundMask, top)) view.wallHeight = top.point.y - road;
        else view.wallHeight = kRayRise;
    }
    return view;
}

}  // namespace rr::app
