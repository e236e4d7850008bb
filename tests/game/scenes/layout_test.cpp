// The screens as a player sees them: every text inside its box, no text over another, no control over
// another, and each panel holding what it draws.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/core/wiring.h"
#include "engine/ui/graphic.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/menus/garage_manager.h"
#include "game/menus/main_manager.h"
#include "game/race/tournament_manager.h"
#include "game/scenes/game_scenes.h"
#include "gameplay_fixture.h"
#include "layout_check.h"

namespace rr::game {
namespace {

using test::boxOf;
using test::layoutFaults;
using test::outsideOf;

std::string joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += "\n  " + f;
    return s;
}

GameObject& named(Runtime& rt, const std::string& path) {
    GameObject* go = rt.find(path);
    EXPECT_TRUE(go) << path;
    return *go;
}

/// A ride on the shipped courses, run to where the rider has the road.
struct Ride : test::GameplayRun {
    using GameplayRun::GameplayRun;
    void toRiding() {
        for (int i = 0; i < 600 && lm().phase() != RunPhase::Riding; ++i) frame();
        ASSERT_EQ(lm().phase(), RunPhase::Riding);
    }
};

TEST(ScreenLayout, TheRidingScreenInEveryMode) {
    for (int m : {mode::kClassic, mode::kTime, mode::kDifficult}) {
        SCOPED_TRACE(m);
        Ride ride(m, 2);
        ride.toRiding();
        // The hint to hold the throttle comes up while the player lets go of it.
        for (const char* hint : {"PressRacePanelLeft", "PressRacePanelRight"})
            named(ride.rt, hint).setActive(true);
        ride.frame();
        EXPECT_EQ(joined(layoutFaults(ride.rt)), "");
    }
}

}  // namespace
}  // namespace rr::game
