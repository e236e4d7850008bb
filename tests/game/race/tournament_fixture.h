/*
 * Adds a tournament to the level-end scene and hands its parts to the tournament manager by plain
 * assignment. The constructor stores the tournament preferences, builds everything and runs one
 * frame, so the scene is already started when a test receives it. Tests then send racers over the
 * line with cross() and read the board back through the small accessors.
 */
#pragma once
// The race scene with the level-end screens, and a tournament controller over it: tracks, a result
// board of a given number of rows, rival ghosts, the finish-line checker and the rider's body volume.
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "game/race/ghost_manager.h"
#include "game/race/race_checker.h"
#include "game/race/tournament_manager.h"
#include "game/riding/player_body.h"
#include "level_end_fixture.h"

namespace rr::game::test {

// Everything the tournament should know at its start. These values belong here and not in a later
// setPrefs, because the constructor already runs a frame. The length of criteria also sets how
// many tracks are built.
struct TournamentOptions {
    int tournamentMode = 1;
    int currentTournament = 1;
    int unlockedTournament = 1;
    std::vector<int> criteria{2, 3, 1};  // qualifying position of tournaments 1, 2, 3...
    int rows = 6;
    std::vector<std::string> rivals{"Ana", "Bo", "Cy"};
};

struct TournamentScene {
    LevelEndScene e;
    // A shorthand into e, which therefore has to be declared first.
    RaceScene& s = e.s;
    TournamentManager* tm = nullptr;
    RaceChecker* finish = nullptr;
    // The ghosts in the order of TournamentOptions::rivals, the same order in which the tournament
    // manager holds them.
    std::vector<GhostManager*> rivals;
    GameObject* playerBody = nullptr;

    explicit TournamentScene(const TournamentOptions& o = {}) {
        s.setPrefs({{"TournamentMode", o.tournamentMode},
                    {"CurrentTournament", o.currentTournament},
                    {"UnlockedTournament", o.unlockedTournament}});
        s.rt.batch([&] { build(o); });
        s.host.frame();
    }

    // Indexes count from 0 while object names count from 1, so row(0) is the object "Row1". The
    // same index works in all the accessors below.
    GameObject& row(int i) const { return tm->raceResult[size_t(i)]->gameObject(); }
    Color rowColor(int i) const { return tm->raceResult[size_t(i)]->color; }
    std::string name(int i) const { return tm->racerNames[size_t(i)]->text; }
    std::string time(int i) const { return tm->racerCompletionTime[size_t(i)]->text; }
    float line(int i) const { return tm->eliminationLine[size_t(i)]->fillAmount(); }
    // Counts each row's own switch, so rows count as shown even while the board around them is
    // hidden.
    int shownRows() const {
        int n = 0;
        for (auto& r : tm->raceResult) n += r->gameObject().activeSelf();
        return n;
    }
    /// A racer crossing the finish line with this tag and name.
    void cross(const std::string& tag, const std::string& name) { finish->onTriggerEnter(s.collider(name, tag)); }

private:
    GameObject& child(GameObject& parent, const std::string& name) {
        return s.rt.createObject(name, &parent.transform());
    }

    void build(const TournamentOptions& o) {
        GameObject& root = *s.root;
        tm = &child(root, "TournamentManager").addComponent<TournamentManager>();
        // Pairs a tournament number, counted from 1, with its qualifying position: the defaults
        // give {1, 2}, {2, 3} and {3, 1}.
        for (size_t i = 0; i < o.criteria.size(); ++i) tm->eliminationCriteria.push_back({int(i + 1), o.criteria[i]});
        // The holder of the ordinary courses, next to the tournament's own tracks built below.
        tm->AllLevels = &s.obj("Levels");
        GameObject& tracks = child(root, "AllTournamentLevels");
        for (size_t i = 0; i < o.criteria.size(); ++i)
            tm->TournamentLevels.push_back(&child(tracks, "TournamentLevel" + std::to_string(i + 1)));
        tm->AllTournamentLevels = &tracks;

        GameObject& board = child(root, "ResultBoard");
        GameObject& rect = child(board, "ResultBoardRect");
        // Starts 1000 units to the side, so a test can tell whether the board has been moved.
        rect.addComponent<ui::RectTransform>().anchoredPosition = {1000, 0};
        tm->ResultBoard = &board;
        tm->ResultBoardRect = rect.getComponent<ui::RectTransform>();
        // Each pass adds one entry to all five lists. They run in parallel, so entry i of each
        // must belong to row i.
        for (int i = 0; i < o.rows; ++i) {
            GameObject& r = child(rect, "Row" + std::to_string(i + 1));
            tm->raceResult.push_back(&r.addComponent<ui::Image>());
            GameObject& pos = child(r, "racerPosition");
            tm->racerPosition.push_back(&pos.addComponent<ui::Text>());
            pos.addComponent<ui::Shadow>();
            tm->racerNames.push_back(&child(r, "racerNames").addComponent<ui::Text>());
            tm->racerCompletionTime.push_back(&child(r, "racerCompletionTime").addComponent<ui::Text>());
            tm->eliminationLine.push_back(&child(r, "eliminationLine").addComponent<ui::Image>());
            // Starts empty, so a line(i) above 0 means that the line was drawn.
            tm->eliminationLine.back()->setFillAmount(0);
        }
        tm->MedalBar = s.obj("MedalBar").getComponent<ui::Image>();
        tm->NextTournamentButton = &e.find("NextTournamentButton");
        // As the scene wires it: in a tournament the race's own skip offer goes.
        tm->SkipLevelButton = &s.obj("skipbtn1");
        tm->TournamentConditionText = &child(root, "TournamentConditionText").addComponent<ui::Text>();

        GameObject& ghosts = child(root, "ghostManagers");
        for (const std::string& n : o.rivals) {
            GameObject& g = child(ghosts, n);
            auto& ghost = g.addComponent<GhostManager>();
            GameObject& bike = child(g, "GhostBike");
            // Hidden at first, so a bike that is active later was switched on by the code under
            // test.
            bike.setActive(false);
            ghost.GhostBike = &bike;
            // A minimal recording of two poses, one unit apart along z.
            ghost.recordedGhostTransform = {{Vec3{0, 0, 1}, Quat::identity()}, {Vec3{0, 0, 2}, Quat::identity()}};
            rivals.push_back(&ghost);
            tm->ghostManagers.push_back(&ghost);
        }
        // Created without a collider, since cross() calls its trigger callback directly.
        finish = &child(root, "FinishLine").addComponent<RaceChecker>();
        playerBody = &child(root, "PlayerBody");
        playerBody->addComponent<PlayerBody>();
    }
};

}  // namespace rr::game::test
