#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <unistd.h>

#include "engine/core/wiring.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "game/menus/tutorials_manager.h"
#include "game/race/animation_manager.h"
#include "game/race/checkpoint_manager.h"
#include "game/race/tournament_manager.h"
#include "game/riding/bike_manager.h"
#include "game/riding/controls_manager.h"
#include "game/content/course.h"
#include "game/race/course_slot.h"
#include "game/world/environment.h"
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

TEST(GameplayScene, ControllersSitOnObjectsNamedAfterTheirClass) {
    GameplayRun run(mode::kDifficult, 1);
    run.frame();
    const Component* controllers[] = {LevelManager::instance.get(),      BikeManager::instance.get(),
                                      BikeController::instance.get(),    CheckpointManager::instance.get(),
                                      TournamentManager::instance.get(), ControlsManager::instance.get(),
                                      AnimationManager::instance.get(),  TutorialsManager::instance.get()};
    for (size_t i = 0; i < std::size(controllers); ++i) {
        const Component* c = controllers[i];
        ASSERT_TRUE(c) << "controller " << i;
        EXPECT_EQ(c->gameObject().name, c->className());
    }
}

TEST(GameplayScene, RidesCourseOneFromTheCountdownToTheClear) {
    GameplayRun run;
    int frames = 0;
    bool started = false;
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

// Every shipped course can be finished by the same steady rider; a crash respawns it at the last
// checkpoint and it rides on.
TEST(GameplayScene, EveryShippedCourseCanBeRiddenToTheFinish) {
    for (int level = 1; level <= 3; ++level) {
        GameplayRun run(1, level);
        run.store.setInt("UnlockedLevels", level);
        for (int f = 0; f < 60 * 90 && run.prefs("UnlockedLevels") == level; ++f) run.rideFrame();
        EXPECT_EQ(run.prefs("UnlockedLevels"), level + 1)
            << "level " << level << " bike at z " << run.lm().MainRigidBody->position().z;
        EXPECT_FALSE(run.lm().FailedPanel->activeInHierarchy()) << "level " << level;
    }
}

// A crash after the checkpoint puts the whole bike, wheels too, back at the checkpoint, upright, and
// the ride goes on to the finish.
TEST(GameplayScene, ACrashAfterTheCheckpointRespawnsTheWholeBikeThere) {
    GameplayRun run;
    auto& cm = *CheckpointManager::instance.get();
    for (int f = 0; f < 60 * 30 && !cm.RespawnPosition; ++f) run.rideFrame();
    ASSERT_TRUE(cm.RespawnPosition);
    run.lm().LevelFailed();
    Rigidbody& body = *run.lm().MainRigidBody;
    for (int f = 0; f < 60 * 30 && !body.isKinematic(); ++f) run.rideFrame();
    ASSERT_TRUE(body.isKinematic());
    EXPECT_NEAR(body.position().z, 90, 0.01);
    EXPECT_NEAR(body.position().x, 0, 1e-4);
    for (Rigidbody* wheel : {run.bike().BackWheel.get(), run.bike().FrontWheel.get()})
        EXPECT_LT((wheel->position() - body.position()).length(), 1.5f);
    for (int f = 0; f < 60 * 30 && run.prefs("UnlockedLevels", 1) == 1; ++f) run.rideFrame();
    EXPECT_EQ(run.prefs("UnlockedLevels"), 2) << "bike at z " << body.position().z;
}

// Classic level 8 is ridden in a grey world until its course's colour-return zone; level 7 is not.
TEST(GameplayScene, LevelEightIsGreyUntilItsColourZone) {
    {
        GameplayRun run(1, 7);
        run.frame();
        ASSERT_TRUE(EnvironmentManager::instance.get());
        EXPECT_FALSE(EnvironmentManager::instance->greyscale->enabled());
    }
    GameplayRun run(1, 8);
    run.frame();
    ASSERT_TRUE(EnvironmentManager::instance->greyscale->enabled());
    GameObject* zone = findDescendant(*run.scene.root, "ReturnColors");
    ASSERT_TRUE(zone);
    // The colours come back behind the white flash, half a second after the zone.
    const float past = zone->transform().position().z + 25;
    for (int f = 0; f < 60 * 60 && run.lm().MainRigidBody->position().z < past; ++f) run.rideFrame();
    ASSERT_GE(run.lm().MainRigidBody->position().z, past);
    EXPECT_FALSE(EnvironmentManager::instance->greyscale->enabled());
}

TEST(GameplayScene, BuildsOnlyTheActiveCourse) {
    GameplayRun run(1, 2);
    run.frame();
    for (size_t i = 0; i < run.scene.classicSlots.size(); ++i) {
        CourseSlot& slot = *run.scene.classicSlots[i];
        EXPECT_EQ(slot.built, i == 1) << slot.label;
        EXPECT_EQ(slot.transform().childCount(), i == 1 ? 1u : 0u) << slot.label;
    }
    EXPECT_NE(findDescendant(*run.scene.root, "StepKicker"), nullptr);
    // The finish point moved to the course's finish before the distance bar measured it.
    EXPECT_FLOAT_EQ(run.lm().LevelEndPoints[1]->transform().position().z, 240);
    EXPECT_GT(run.lm().StartingDistance, 200);
}

size_t errorsMentioning(Runtime& rt, const std::string& what) {
    auto errors = rt.log().errors();
    return size_t(std::count_if(errors.begin(), errors.end(),
                                [&](const std::string& e) { return e.find(what) != std::string::npos; }));
}

// Slots without a course yet: the run stops behind the error panel instead of riding into nothing.
TEST(GameplayScene, ASlotWithoutACourseShowsTheErrorPanel) {
    const std::tuple<int, int, const char*> cases[] = {{1, 7, "classic level 7"}, {2, 40, "classic level 40"},
                                                       {4, 1, "difficult level 1"},
                                                       {3, 1, "tournament 1"}};
    // Every shipped slot has a course, so the run reads an index that leaves these slots empty.
    auto dir = std::filesystem::temp_directory_path() / ("rr_slots_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "index.json") << R"({"format": 1, "classic": [{"file": "classic_01.json"}]})";
    for (auto [m, level, label] : cases) {
        GameplayRun run(m, level, dir);
        // The menu switches tournament mode on with the tournament it opens.
        if (m == 3) run.store.setInt("TournamentMode", 1);
        for (int i = 0; i < 30; ++i) run.frame();
        EXPECT_TRUE(run.scene.errorPanel->activeInHierarchy()) << label;
        EXPECT_FALSE(run.lm().StartingCountdownPanel->activeInHierarchy()) << label;
        EXPECT_FALSE(run.lm().canFail) << label;
        EXPECT_EQ(run.lm().phase(), RunPhase::Failed) << label << ": the run is over before it began";
        EXPECT_EQ(run.rt.time().timeScale, 0) << label;
        EXPECT_EQ(errorsMentioning(run.rt, label), 1u) << label;
        std::string shown = findDescendant(*run.scene.errorPanel, "ErrorText")->getComponent<ui::Text>()->text;
        EXPECT_NE(shown.find(label), std::string::npos) << shown;
    }
    std::filesystem::remove_all(dir);
}

TEST(GameplayScene, ARefusedCourseFileSaysWhereItWentWrong) {
    auto dir = std::filesystem::temp_directory_path() / ("rr_courses_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "index.json") << R"({"format": 1, "classic": [{"file": "broken.json", "timeLimit": 30}]})";
    std::ofstream(dir / "broken.json")
        << R"({"format": 1, "name": "Broken", "finish": [0, 0, 50], "pieces": [{"name": "Road", "position": [0, 0, 6.7e27]}]})";
    {
        GameplayRun run(1, 1, dir);
        for (int i = 0; i < 30; ++i) run.frame();
        EXPECT_TRUE(run.scene.errorPanel->activeInHierarchy());
        EXPECT_EQ(errorsMentioning(run.rt, "broken.json: /pieces/0/position/2: 6.7e+27 is out of range"), 1u)
            << ::testing::PrintToString(run.rt.log().errors());
        EXPECT_EQ(run.scene.classicSlots[0]->transform().childCount(), 0u);
    }
    std::filesystem::remove_all(dir);
}

// Where the bike sits across the picture a player sees, sampled over the first seconds of riding: the
// camera frames it left of the middle, with the road it rides toward on the right. The difficult mode's
// group camera draws over the chase camera.
TEST(GameplayScene, TheCameraShowsTheRoadAheadInEveryMode) {
    const std::tuple<int, int> levels[] = {{mode::kClassic, 1},   {mode::kDifficult, 1},  {mode::kDifficult, 3},
                                           {mode::kDifficult, 10}, {mode::kDifficult, 20}};
    constexpr int kWidth = 1280, kHeight = 720;
    for (auto [m, level] : levels) {
        SCOPED_TRACE(testing::Message() << "mode " << m << " level " << level);
        GameplayRun run(m, level);
        GameObject* shown = m == mode::kDifficult ? run.lm().SteelBall_Camera.get() : run.lm().Main_Camera.get();
        ASSERT_TRUE(shown);
        std::vector<float> xs;
        for (int f = 0; f < 60 * 20 && xs.size() < 60 * 6; ++f) {
            run.rideFrame();
            if (!run.lm().canStartTimer || run.lm().phase() != RunPhase::Riding) continue;
            Vec3 p = shown->getComponent<Camera>()->worldToScreenPoint(run.lm().MainRigidBody->position(), kWidth, kHeight);
            ASSERT_GT(p.z, 0) << "the bike is behind the camera";
            xs.push_back(p.x);
        }
        ASSERT_GT(xs.size(), 60u);
        std::nth_element(xs.begin(), xs.begin() + long(xs.size() / 2), xs.end());
        const float median = xs[xs.size() / 2];
        EXPECT_GT(median, 0.2f * kWidth);
        EXPECT_LT(median, 0.45f * kWidth);
    }
}

}  // namespace
}  // namespace rr::game::test
