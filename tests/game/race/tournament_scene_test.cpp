#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include <unistd.h>

#include "../scenes/layout_check.h"
#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/core/wiring.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/content/course.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/race/course_slot.h"
#include "game/race/ghost_manager.h"
#include "game/race/level_manager.h"
#include "game/race/tournament_manager.h"
#include "game/scenes/gameplay_scene.h"
#include "platform/prefs/memory_store.h"

namespace rr::game::test {
namespace {

using layout::listed;

// A data folder of its own: two tournaments on one small track whose finish line is 20 m out, a
// classic level 5, and the riders' paths. Ana rides through the finish line; Bo's file is refused and
// Cy's is missing.
class RaceData {
public:
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("rr_tournament_" + std::to_string(::getpid()));
    std::filesystem::path courses = root / "courses";

    RaceData() {
        std::filesystem::create_directories(courses);
        std::filesystem::create_directories(root / "ghosts");
        write(courses / "index.json", R"({"format": 1,
            "classic": [{}, {}, {}, {}, {"file": "plain.json", "timeLimit": 30}],
            "tournament": [
              {"file": "cup.json", "finishingCriteria": 2,
               "rivals": [{"name": "Ana", "ghost": "ana.json"}, {"name": "Bo", "ghost": "bo.json"},
                          {"name": "Cy", "ghost": "cy.json"}]},
              {"file": "cup.json", "finishingCriteria": 1, "rivals": [{"name": "Ana", "ghost": "ana.json"}]}],
            "opponent": {"name": "Rex", "ghost": "rex.json"}})");
        const char* road = R"({"name": "Road", "position": [0, -0.5, 20], "size": [6, 1, 80], "layer": "ground"})";
        write(courses / "cup.json", std::string(R"({"format": 1, "name": "Cup", "finish": [0, 0, 20], "pieces": [)") +
                                        road +
                                        R"(, {"name": "FinishLine", "shape": "empty", "position": [0, 1, 20],
                 "size": [8, 4, 1], "trigger": true, "components": [{"type": "RaceChecker"}]}]})");
        write(courses / "plain.json",
              std::string(R"({"format": 1, "name": "Plain", "finish": [0, 0, 50], "pieces": [)") + road + "]}");
        std::vector<GhostTransform> ride;
        for (int i = 0; i < 60; ++i) ride.push_back({Vec3{0, 0.7f, float(i)}, Quat::identity()});
        write(root / "ghosts" / "ana.json", ghostPathText(ride));
        write(root / "ghosts" / "rex.json", ghostPathText(ride));
        write(root / "ghosts" / "bo.json", R"({"format": 1, "poses": [[0, 0, 6.7e27, 0, 0, 0, 1]]})");
    }
    ~RaceData() { std::filesystem::remove_all(root); }

private:
    static void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
};

// The gameplay scene loaded as scene 3 over the data above, so that it can reload itself.
struct TournamentRun {
    RaceData data;
    Runtime rt;
    HeadlessHost host{rt};
    platform::MemoryPreferenceStore store;
    GameplayScene scene;

    explicit TournamentRun(std::initializer_list<std::pair<const char*, int>> prefs) {
        GamePlatform::current().setPrefs(&store);
        for (auto& [k, v] : prefs) store.setInt(k, v);
        rt.scenes().registerScene(scene::kGameplay, "Gameplay",
                                  [this](Runtime& r) { scene = buildGameplay(r, data.courses); });
        rt.scenes().loadScene(scene::kGameplay);
        host.frame();
        host.frame();
    }
    TournamentManager& tm() { return *scene.tournamentManager; }
    LevelManager& lm() { return *scene.levelManager; }
    size_t errorsMentioning(const std::string& what) {
        auto errors = rt.log().errors();
        return size_t(std::count_if(errors.begin(), errors.end(),
                                    [&](const std::string& e) { return e.find(what) != std::string::npos; }));
    }
};

TEST(TournamentScene, RivalsRaceTheirPathsThroughTheFinishLineOntoTheBoard) {
    TournamentRun run({{"CurrentMode", 3}, {"TournamentMode", 1}, {"CurrentTournament", 1}});
    TournamentManager& tm = run.tm();
    const Ref<TournamentManager> before(&tm);
    EXPECT_TRUE(run.scene.problems.empty()) << ::testing::PrintToString(run.scene.problems);
    EXPECT_TRUE(run.scene.tournamentSlots[0]->built);
    EXPECT_FALSE(run.scene.tournamentSlots[1]->built);
    EXPECT_TRUE(tm.ResultBoard->activeInHierarchy());
    EXPECT_EQ(tm.TournamentConditionText->text, "Reach Position 2");
    // Two qualifying places shown twice over; the longest field, three rivals and the player, fits.
    ASSERT_EQ(tm.raceResult.size(), 4u);

    // Only Ana has a path to ride; the other two are left out, each with its reason logged once.
    ASSERT_EQ(tm.ghostManagers.size(), 1u);
    EXPECT_EQ(run.errorsMentioning("bo.json: /poses/0/2: 6.7e+27 is out of range"), 1u)
        << ::testing::PrintToString(run.rt.log().errors());
    EXPECT_EQ(run.errorsMentioning("cy.json: cannot be read; rival Cy stays out of the race"), 1u);
    GhostManager& ana = *tm.ghostManagers[0];
    GameObject* tagged = findDescendant(ana.gameObject(), "Ana");
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->tag, "Enemy");
    EXPECT_FALSE(ana.GhostBike->activeSelf());

    // The countdown starts the race; the bike stands, Ana rides through the line 20 m out.
    ASSERT_TRUE(run.host.until([&] { return run.lm().canStartTimer; }, 6));
    run.host.frame();
    EXPECT_TRUE(ana.GhostBike->activeInHierarchy());
    run.host.seconds(1.5);
    EXPECT_EQ(tm.racerNames[0]->text, "Ana");
    EXPECT_GT(ana.GhostBike->transform().position().z, 20);
    // Passing the player's bike on the way did not knock it.
    EXPECT_LT(std::abs(run.lm().MainRigidBody->velocity().z), 0.5f);

    // The player crosses second: qualified; the board's own control ends the race.
    tm.ShowResult(2);
    auto& clicks = run.rt.service<ui::UiSystem>();
    ASSERT_TRUE(clicks.click(findDescendant(*tm.ResultBoard, "FinishRaceButton")).ok);
    EXPECT_TRUE(run.lm().ClearPanel->activeInHierarchy());
    EXPECT_EQ(run.store.getInt("UnlockedTournament", 1), 2);
    run.host.seconds(5);
    ASSERT_TRUE(clicks.click(tm.NextTournamentButton).ok);
    EXPECT_EQ(run.store.getInt("CurrentTournament", 0), 2);
    run.host.seconds(5.2);
    // The scene came back with the second tournament and its track. (A new controller may take the
    // old one's address, so the handle tells whether the old one is gone.)
    ASSERT_FALSE(before);
    EXPECT_EQ(run.tm().currentTournamentLevel, 2);
    EXPECT_TRUE(run.scene.tournamentSlots[1]->built);
    EXPECT_EQ(run.tm().TournamentConditionText->text, "Reach Position 1");
}

TEST(TournamentScene, LevelFiveOfAnyModeRacesTheOpponent) {
    struct Case {
        int mode, level;
        bool opponent;
    };
    const Case cases[] = {{mode::kClassic, 4, false}, {mode::kClassic, 5, true}, {mode::kTime, 5, true},
                          {mode::kDifficult, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level);
        TournamentRun run({{"CurrentMode", c.mode}, {mode::currentLevelKey(c.mode).data(), c.level}});
        EXPECT_TRUE(run.tm().ghostManagers.empty());
        EXPECT_FALSE(run.tm().ResultBoard->activeInHierarchy());
        EXPECT_FALSE(run.tm().AllTournamentLevels->activeInHierarchy());
        EXPECT_EQ(run.scene.opponent != nullptr, c.opponent);
        // The data above has no difficult course to ride; the opponent is there all the same.
        if (!c.opponent || c.mode == mode::kDifficult) continue;
        GhostManager& rex = *run.scene.opponent;
        EXPECT_EQ(GhostManager::instance.get(), &rex);
        EXPECT_FALSE(rex.GhostBike->activeSelf());
        // The medal bar the tournament shows outside tournaments waits for the clear.
        EXPECT_FALSE(run.lm().MedalBar->gameObject().activeSelf());
        ASSERT_TRUE(run.host.until([&] { return run.lm().canStartTimer; }, 6));
        run.host.seconds(0.5);
        EXPECT_TRUE(rex.GhostBike->activeInHierarchy());
        EXPECT_GT(rex.GhostBike->transform().position().z, 10);
    }
}

// The place as it stands shows beside the goal while the race is on, and the finish line's place after.
TEST(TournamentScene, TheRidersPlaceShowsBesideTheGoal) {
    TournamentRun run({{"CurrentMode", 3}, {"TournamentMode", 1}, {"CurrentTournament", 1}});
    TournamentManager& tm = run.tm();
    run.host.frame();
    EXPECT_EQ(tm.TournamentPositionText->text, "1 / 2");
    ASSERT_TRUE(run.host.until([&] { return run.lm().canStartTimer; }, 6));
    // Ana rides off while the player's bike stands.
    run.host.seconds(1.5);
    EXPECT_EQ(tm.TournamentPositionText->text, "2 / 2");
    tm.ShowResult(1);
    run.host.frame();
    EXPECT_EQ(tm.TournamentPositionText->text, "1 / 2");
}

// The board as it ends: the player's grown row inside the panel, and struck-out rows that still read.
TEST(TournamentScene, TheBoardHoldsItsRowsStrikesOutUnderTheNamesAndAKnockOutSaysSo) {
    TournamentRun run({{"CurrentMode", 3}, {"TournamentMode", 1}, {"CurrentTournament", 1}});
    TournamentManager& tm = run.tm();
    ASSERT_TRUE(run.host.until([&] { return run.lm().canStartTimer; }, 6));
    run.host.seconds(1);
    tm.SetRecersPosition(1, "Ana");
    tm.SetRecersPosition(3, "Bo");
    tm.ShowResult(4);
    run.host.seconds(1.5);
    EXPECT_EQ(listed(layout::layoutFaults(run.rt)), "");
    EXPECT_EQ(listed(layout::outsideOf(run.rt, tm.ResultBoardRect->gameObject())), "");
    // Each struck-out row draws its line before its texts.
    const ui::DrawList& list = run.rt.service<ui::UiSystem>().drawList();
    for (int row : {2, 3}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(tm.eliminationLine[size_t(row)]->fillAmount(), 1.f);
        auto at = [&](const Component& c) {
            return std::find_if(list.begin(), list.end(),
                                [&](const ui::DrawCmd& d) { return d.source == &c; }) -
                   list.begin();
        };
        const auto line = at(*tm.eliminationLine[size_t(row)]);
        ASSERT_LT(size_t(line), list.size());
        for (const auto* t : {tm.racerNames[size_t(row)].get(), tm.racerPosition[size_t(row)].get(),
                              tm.racerCompletionTime[size_t(row)].get()})
            EXPECT_LT(line, at(*t));
    }
    // Fourth of four with two to qualify: the board's control ends the race on the failed screen,
    // which says why.
    ASSERT_TRUE(run.rt.service<ui::UiSystem>().click(findDescendant(*tm.ResultBoard, "FinishRaceButton")).ok);
    run.host.seconds(2.5);
    ASSERT_TRUE(run.lm().FailedPanel->activeInHierarchy());
    EXPECT_EQ(findDescendant(*run.lm().FailedPanel, "FailReason")->getComponent<ui::Text>()->text,
              "KNOCKED OUT OF THE RACE");
    EXPECT_EQ(listed(layout::layoutFaults(run.rt)), "");
}

}  // namespace
}  // namespace rr::game::test
