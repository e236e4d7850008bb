#pragma once
// The gameplay scene as the game runs it, for measuring: scene 3 built on a course and ridden
// headless by a simple rider, and a long straight road to ride steadily for as long as a measurement
// needs.
#include <filesystem>

#include "engine/core/runtime.h"
#include "game/scenes/gameplay_scene.h"
#include "platform/prefs/memory_store.h"

namespace rr::game {
class LevelManager;
}

namespace rr::bench {

/// A course index with one classic course: a straight road in 100 m pieces, nearly 6 km long, in a
/// temporary directory that goes with the object.
struct LongRoad {
    std::filesystem::path dir;
    LongRoad();
    ~LongRoad();
    LongRoad(const LongRoad&) = delete;
    LongRoad& operator=(const LongRoad&) = delete;
};

/// Scene 3 on classic level `level` of the course index in `courses`, with progress in memory.
struct Ride {
    Runtime rt;
    platform::MemoryPreferenceStore store;
    game::GameplayScene scene;

    explicit Ride(const std::filesystem::path& courses, int level = 1);
    game::LevelManager& lm() { return *scene.levelManager; }

    /// Full throttle, and a lean toward level while both wheels are off the ground.
    void rideFrame();
    /// Rides `frames` frames: past the countdown and up to top speed, when given enough.
    void rideFor(int frames);
};

/// The warm-up before steady frames: past the countdown and up to top speed.
inline constexpr int kWarmUpFrames = 600;

struct CourseRun {
    int frames = 0;  // at 60 a second, from the scene's first frame to the clear (or the limit)
    bool cleared = false;
};

/// Classic course `level` of the shipped courses from the countdown to the clear, at most an hour.
CourseRun rideWholeCourse(int level = 1);

}  // namespace rr::bench
