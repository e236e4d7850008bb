#pragma once
// What the autopilot knows of the ride: the bike's motion and the shape of the ground ahead, as a rider
// sees it. Read with physics rays against the ground layers, never from the course file.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/math.h"

namespace rr {
class Runtime;
}

namespace rr::app {

struct BikeReading {
    Vec3 position;       // the main body
    Vec3 velocity;
    float pitch = 0;     // degrees, nose up positive, over the full circle (-180..180)
    float pitchRate = 0; // degrees per second, nose up positive
    float speed = 0;     // the bike's own speed along the course
    float maxSpeed = 20; // the top speed the throttle pushes to
    bool frontGround = false, backGround = false;
    float ballShift = 0; // metres the steel ball sits ahead of its seat in the tray (behind: negative)
    bool onGround() const { return frontGround || backGround; }
};

/// Ground heights along the course from a little behind the bike to well ahead of it, one sample a
/// metre, with the wall met by a level ray ahead.
struct CourseAhead {
    static constexpr int kBehind = 3;
    static constexpr int kAhead = 48;
    static constexpr int kSamples = kBehind + kAhead + 1;
    float originZ = 0;
    // Height of the first ground below a point high over each sample; empty where the rays find none.
    std::array<std::optional<float>, kSamples> height{};
    /// The first pit ahead (void, or ground far under the road the bike is on), its edges in world z
    /// found to a few centimetres; `pitTo` is empty when the pit runs past the samples.
    std::optional<float> pitFrom, pitTo;
    /// Ground this far under the road the bike is on makes a pit.
    static constexpr float kPitDepth = 3;
    /// Distance to a solid face ahead at wheel height, when one is within reach.
    std::optional<float> wallAt;
    /// How high that face stands above the road under the bike.
    float wallHeight = 0;

    /// Ground height at world z, between samples by straight lines; empty over void.
    std::optional<float> groundAt(float z) const;
    /// Slope of the ground at z in degrees (rising positive), from the samples either side.
    float slopeAt(float z) const;
    /// Finds the first pit from the samples alone, to the nearest metre; lookAhead refines it.
    void findPit(float fromZ, float roadHeight);
};

/// Where a bike in the air comes down, by the shape of its flight and the ground below it.
struct Landing {
    float time = 0;  // seconds from now
    float z = 0;
    float slope = 0; // degrees, rising positive
};
/// `gravity` is the downward acceleration the bike falls with; empty when no ground is met within
/// the samples (it flies past them, or over void).
std::optional<Landing> predictLanding(const BikeReading& bike, const CourseAhead& ahead, float gravity);

/// Casts the rays for a bike at `bike` against the layers of `groundMask`.
CourseAhead lookAhead(Runtime& rt, const BikeReading& bike, uint32_t groundMask);

}  // namespace rr::app
