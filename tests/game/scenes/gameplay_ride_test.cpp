/*
 * Builds the gameplay scene on an in-memory store, checks the sizes of its level lists, then lets
 * the scripted rider take the first course to a clear that pays coins and unlocks level 2.
 */
#include <gtest/gtest.h>

#include "engine/core/wiring.h"
#include "game/content/course.h"
#include "gameplay_fixture.h"

namespace rr::game::test {
namespace {

TEST(GameplayScene, BuildsEveryReferenceOfTheLevelManager) {
    GameplayRun run;
    EXPECT_TRUE(run.scene.problems.empty()) << ::testing::PrintToString(run.scene.problems);
    EXPECT_EQ(run.lm().Levels.size(), 40u);
    EXPECT_EQ(run.lm().LevelEndPoints.size(), 40u);
    EXPECT_EQ(run.lm().Difficult_Levels.size(), 20u);
    EXPECT_EQ(run.lm().Time_Levels_Time.size(), 40u);
}

TEST(GameplayScene, RidesCourseOneFromTheCountdownToTheClear) {
    GameplayRun run;
    int frames = 0;
    bool started = false;
    // A false canClear ends the ride only once the timer has been seen running, so its value
    // during the countdown cannot pass for a clear. The cap is 5400 frames, 90 seconds of play.
    for (; frames < 60 * 90 && !(started && !run.lm().canClear); ++frames) {
        run.rideFrame();
        started = started || run.lm().canStartTimer;
        ASSERT_FALSE(run.lm().FailedPanel->activeInHierarchy()) << "failed in frame " << frames << " at z " << run.lm().MainRigidBody->position().z;
    }
    ASSERT_TRUE(started);
    ASSERT_FALSE(run.lm().canClear) << "bike at z " << run.lm().MainRigidBody->position().z;
    for (int i = 0; i < 60 * 8; ++i) run.frame();
    EXPECT_TRUE(run.lm().ClearPanel->activeInHierarchy());
    EXPECT_GE(run.lm().LC_coins, 500);
    EXPECT_EQ(run.prefs("Coins"), run.lm().LC_coins);
    EXPECT_EQ(run.prefs("UnlockedLevels"), 2);
}

}  // namespace
}  // namespace rr::game::test
