/*
 * Rides the gameplay scene headless, on a generated straight road or on the shipped courses.
 * LongRoad writes a one-course index that a Ride can be built on, and Ride sets up the scene over
 * its in-memory store. rideFrame is the one step the rest repeat: it sets the keys from the bike's
 * present state, then advances the runtime by a 60th of a second.
 */
#include "app/bench/ride.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/core/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_system.h"
#include "game/content/course.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"

namespace rr::bench {

LongRoad::LongRoad()
    : dir(std::filesystem::temp_directory_path() / ("rr_bench_road_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "index.json")
        << R"({"format": 1, "classic": [{"file": "road.json", "timeLimit": 600}]})";
    std::string pieces;
    // Pieces 100 long, centred 100 apart, meet end to end: the first spans -10 to 90 and the last
    // ends at 5990, beyond the finish at 5900.
    for (int i = 0; i < 60; ++i)
        pieces += R"({"name": "Road", "position": [0, -0.5, )" + std::to_string(40 + 100 * i) +
                  R"(], "size": [6, 1, 100], "layer": "ground"},)";
    std::ofstream(dir / "road.json") << R"({"format": 1, "name": "Road", "finish": [0, 0, 5900], "pieces": [)"
                                     << pieces
                                     << R"({"name": "Under", "shape": "empty", "position": [0, -12, 3000],
          "size": [80, 6, 6200], "trigger": true, "components": [{"type": "FailureTrigger"}]},
         {"name": "Finish", "shape": "empty", "position": [0, 2, 5900], "size": [8, 4, 1], "trigger": true,
          "components": [{"type": "ClearTrigger"}]}]})";
}

LongRoad::~LongRoad() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

Ride::Ride(const std::filesystem::path& courses, int level) {
    game::GamePlatform::current().setPrefs(&store);
    // buildGameplay takes no level, so mode and level have to be in the store before the scene is
    // built.
    store.setInt(game::PrefKeys::_CURRENT_MODE_PP, game::mode::kClassic);
    store.setInt(game::PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP, level);
    rt.batch([&] { scene = game::buildGameplay(rt, courses); });
}

void Ride::rideFrame() {
    game::BikeController& b = *lm().bikeControllerScript;
    rt.input().setKey(Key::W, true);
    bool air = !b.isBackGround && !b.isFrontGround;
    float nose = 0;
    if (air) {
        Rigidbody& body = *lm().MainRigidBody;
        // Taking off part of the spin ends the lean early: a nose height of 0.1 with a spin of 0.4
        // gives 0, and neither key is held.
        nose = body.transform().forward().y - 0.25f * body.angularVelocity().x;
    }
    rt.input().setKey(Key::A, air && nose < -0.05f);
    rt.input().setKey(Key::D, air && nose > 0.05f);
    // The first level's prompts freeze the ride until they are tapped.
    if (GameObject* p = rt.find("TutorialsPanel"); p && p->activeInHierarchy())
        rt.service<ui::UiSystem>().click(p);
    rt.frame(1.0 / 60);
}

void Ride::rideFor(int frames) {
    for (int i = 0; i < frames; ++i) rideFrame();
}

CourseRun rideWholeCourse(int level) {
    Ride r(game::courseDataDir(), level);
    CourseRun run;
    bool started = false;
    // canClear may be false before the timer starts, so it ends the loop only once started has
    // latched. The cap of 3600 frames is a minute at 60 a second.
    for (; run.frames < 60 * 60 && !(started && !r.lm().canClear); ++run.frames) {
        r.rideFrame();
        started = started || r.lm().canStartTimer;
    }
    run.cleared = r.store.getInt(game::PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, 1) == level + 1;
    return run;
}

}  // namespace rr::bench
