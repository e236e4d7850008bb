/*
 * Drives the tournament rules through a small scene: riders cross the finish line, the tournament
 * manager fills the result board, and ending the race leads to the clear or the failed screen.
 * TournamentScene builds that scene, and its options set the mode, the stored tournament and the
 * qualifying places. Where a verdict matters, the riders cross first, because the order of the
 * crossings gives the places; the test then calls FinishRace or lets time run, and reads panels,
 * stored progress or the log. Places count from 1, while the row helpers count from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tournament_fixture.h"

namespace rr::game::test {
namespace {

const Color kBlack{0, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

// Qualifying position 2 against three rivals: the board lists four places, and where the player comes
// in decides the verdict. Rivals are timed by the race stopwatch as they cross.
TEST(Tournament, TheFinishingOrderFillsTheBoardAndDecidesTheVerdict) {
    for (int place : {1, 2, 3, 4}) {
        SCOPED_TRACE(place);
        TournamentScene t;
        EXPECT_EQ(t.shownRows(), 4);
        EXPECT_EQ(t.tm->TournamentConditionText->text, "Reach Position 2");
        const char* rivals[] = {"Ana", "Bo", "Cy"};
        // pos walks the places and r only the rivals, so the player is slotted in without skipping
        // a name. For place 2, Ana crosses at 41.25, the player at 42.25, Bo at 43.25 and Cy at
        // 44.25. A quarter is exact in a float, so the time texts can be compared whole.
        for (int pos = 1, r = 0; pos <= 4; ++pos) {
            t.s.lm->timeTook = 40.f + float(pos) + 0.25f;
            if (pos == place) t.cross("Player", "BikeBody");
            else t.cross("Enemy", rivals[r++]);
        }
        t.s.seconds(1);
        const int me = place - 1;
        // With two qualifying places, third and fourth get the red row, the full strike-out line
        // and white text.
        const bool qualified = place <= 2;
        EXPECT_TRUE(t.tm->hasShownResult);
        EXPECT_EQ(t.tm->hasQualified, qualified);
        EXPECT_EQ(t.name(me), "YOU");
        EXPECT_EQ(t.time(me), "4" + std::to_string(place) + ".25");
        EXPECT_EQ(t.rowColor(me), qualified ? t.tm->yellowcolor : t.tm->redColor);
        EXPECT_FLOAT_EQ(t.line(me), qualified ? 0 : 1);
        EXPECT_EQ(t.tm->racerNames[size_t(me)]->color, qualified ? kBlack : kWhite);
        EXPECT_EQ(t.tm->racerPosition[size_t(me)]->color, qualified ? kBlack : kWhite);
        // The shadow goes with the white text of a knocked-out row; black text on a qualifying row
        // has none.
        EXPECT_EQ(t.tm->racerPosition[size_t(me)]->gameObject().getComponent<ui::Shadow>()->enabled(), !qualified);
        EXPECT_FALSE(t.s.active("skipbtn1")) << "the race's skip offer went when the tournament began";
        EXPECT_EQ(t.s.active("skipbtn2"), qualified);
        EXPECT_EQ(t.tm->ResultBoardRect->anchoredPosition, (Vec2{0, 0}));
        EXPECT_NEAR(t.row(me).transform().localScale().x, 1.2f, 1e-5);
        // r advances only on rival rows, so the names must keep their crossing order around the
        // player's row. For place 2, row 0 is Ana, row 2 is Bo and row 3 is Cy.
        for (int i = 0, r = 0; i < 4; ++i) {
            if (i == me) continue;
            EXPECT_EQ(t.name(i), rivals[r++]) << i;
            EXPECT_EQ(t.time(i), "4" + std::to_string(i + 1) + ".25") << i;
            EXPECT_FLOAT_EQ(t.line(i), i >= 2 ? 1 : 0) << i;
            // Colour is checked only for knocked-out rivals; what a qualifying rival's row looks
            // like is left open here.
            if (i >= 2) {
                EXPECT_EQ(t.rowColor(i), t.tm->redColor) << i;
            }
            EXPECT_EQ(t.tm->racerNames[size_t(i)]->transform().localScale(), (Vec3{1, 1, 0})) << i;
        }
    }
}

TEST(Tournament, ThePlayersResultIsShownOnceAndLateRowsStayHidden) {
    TournamentScene t;
    t.cross("Player", "BikeBody");
    // A second part of the same rider reaches the line, and then a result is asked for directly.
    // Neither may write another row, so the third row stays empty.
    t.cross("Player", "Seat");
    t.tm->ShowResult(3);
    EXPECT_EQ(t.name(2), "");
    EXPECT_TRUE(t.tm->hasQualified);
    // Places past the four shown still fill their (hidden) rows.
    for (const char* r : {"Ana", "Bo", "Cy", "Di"}) t.cross("Enemy", r);
    EXPECT_EQ(t.name(4), "Di");
    EXPECT_FALSE(t.row(4).activeSelf());
    // One place for the player and four for the rivals. Had the seat counted as a crossing, this
    // would be 6 and Di would sit a row lower.
    EXPECT_EQ(t.finish->playerPosition, 5);
}

TEST(Tournament, QualifyingUnlocksOnlyFromTheNewestTournamentAndTheLastHasNoNextRace) {
    // current, unlocked before, tournaments, unlocked after, next-race button
    const std::tuple<int, int, int, int, bool> cases[] = {
        {4, 6, 6, 6, true}, {6, 6, 6, 7, false}, {1, 1, 3, 2, true}, {3, 3, 3, 4, false}};
    for (auto [current, unlocked, count, after, next] : cases) {
        SCOPED_TRACE(current);
        // The parentheses in the criteria matter: they make one entry of 2 per tournament, where
        // braces would make a list of just two numbers. The player crosses first, so each case
        // qualifies.
        TournamentScene t({.currentTournament = current,
                           .unlockedTournament = unlocked,
                           .criteria = std::vector<int>(size_t(count), 2)});
        t.cross("Player", "BikeBody");
        t.tm->FinishRace();
        EXPECT_EQ(t.s.prefs("UnlockedTournament"), after);
        EXPECT_EQ(t.tm->NextTournamentButton->activeSelf(), next);
        EXPECT_TRUE(t.s.lm->ClearPanel->activeInHierarchy());
        // The ordinary next button stays hidden even where the tournament's own button is offered.
        EXPECT_FALSE(t.e.find("NextButton").activeSelf());
        EXPECT_TRUE(t.e.anim->isTournmanet);
        EXPECT_FALSE(t.tm->ResultBoard->activeSelf());
    }
}

TEST(Tournament, AnEliminatedRiderGetsTheFailedScreenAndUnlocksNothing) {
    TournamentScene t;
    // Two rivals take both qualifying places, which leaves the player third and out.
    for (const char* r : {"Ana", "Bo"}) t.cross("Enemy", r);
    t.cross("Player", "BikeBody");
    t.tm->FinishRace();
    // The failed screen is looked for after a wait, unlike the clear panel, which is expected as
    // soon as FinishRace returns.
    t.s.seconds(2.5);
    EXPECT_TRUE(t.s.lm->FailedPanel->activeInHierarchy());
    EXPECT_FALSE(t.s.lm->ClearPanel->activeInHierarchy());
    EXPECT_FALSE(t.tm->NextTournamentButton->activeSelf());
    EXPECT_FALSE(t.tm->ResultBoard->activeSelf());
    EXPECT_FALSE(t.playerBody->activeSelf());
    EXPECT_EQ(t.s.prefs("UnlockedTournament"), 1);
    EXPECT_EQ(t.e.rect("LevelFailPanel").anchoredPosition, (Vec2{0, 0}));
}

// What the scene shows at start, in and out of tournament mode; the third tournament hides the skip
// buttons whatever the mode.
TEST(Tournament, SceneStartShowsTheTournamentOnlyInTournamentMode) {
    for (int mode : {0, 1})
        for (int current : {2, 3}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " tournament " << current);
            TournamentScene t({.tournamentMode = mode, .currentTournament = current});
            const bool on = mode > 0;
            EXPECT_EQ(t.tm->AllLevels->activeSelf(), !on);
            EXPECT_EQ(t.tm->MedalBar->gameObject().activeSelf(), !on);
            EXPECT_EQ(t.tm->AllTournamentLevels->activeSelf(), on);
            EXPECT_EQ(t.tm->ResultBoard->activeSelf(), on);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(t.tm->TournamentLevels[size_t(i)]->activeSelf(), i == current - 1);
            // The rows follow the stored tournament and not the mode: six for the second and two
            // for the third, even when the board itself is hidden.
            EXPECT_EQ(t.shownRows(), current == 2 ? 6 : 2);
            // The race's own skip offer (the tournament's SkipLevelButton) goes in a tournament.
            EXPECT_EQ(t.s.active("skipbtn1"), !on && current != 3);
            EXPECT_EQ(t.s.active("skipbtn2"), current != 3);
            EXPECT_FALSE(t.tm->NextTournamentButton->activeSelf());
            EXPECT_TRUE(t.s.rt.log().contains("SetTournamentLevel CALLED"));
        }
}

TEST(Tournament, AStoredTournamentWithoutARuleIsLoggedAndShowsNoRows) {
    TournamentScene t({.currentTournament = 5});
    EXPECT_EQ(t.shownRows(), 0);
    EXPECT_EQ(t.s.rt.log().count("no qualifying rule for CurrentTournament 5"), 1u);
    t.cross("Player", "BikeBody");  // no row to fill, nothing to crash on
    // First place is not enough by itself: without a rule there is nothing to qualify by.
    EXPECT_FALSE(t.tm->hasQualified);
}

TEST(Tournament, TheRaceStartSendsEveryRivalAndOnLevelFiveTheOpponent) {
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        TournamentScene t;
        GhostManager* opponent = nullptr;
        t.s.rt.batch([&] { opponent = &t.s.rt.createObject("Opponent").addComponent<GhostManager>(); });
        t.s.lm->cl = level;
        t.s.lm->StartGame();
        EXPECT_TRUE(t.s.rt.log().contains("StartRace CALLED"));
        for (GhostManager* g : t.rivals) EXPECT_TRUE(g->playing);
        EXPECT_EQ(opponent->playing, level == 5);
        // The playing flag is expected straight after StartGame, but the ghost bikes only once a
        // frame has run.
        t.s.host.frame();
        for (GhostManager* g : t.rivals) EXPECT_TRUE(g->GhostBike->activeSelf());
    }
}

// The reload itself is in the gameplay scene's tests, where there is a scene to reload.
TEST(Tournament, NextTournamentStoresItAtOnceAndLeavesFiveRealSecondsLater) {
    TournamentScene t;
    // Switched on by hand as a marker: its going off shows that the wait has ended.
    t.s.lm->ClearPanel->setActive(true);
    t.tm->NextTournament();
    EXPECT_EQ(t.s.prefs("CurrentTournament"), 2);
    EXPECT_TRUE(t.s.lm->loadingPanel->activeInHierarchy());
    t.s.rt.setTimeScale(0);  // real time: a paused game still moves on
    // 4.9 s and then 0.2 s more bracket the five-second wait from both sides.
    t.s.seconds(4.9);
    EXPECT_TRUE(t.s.lm->ClearPanel->activeSelf());
    t.s.seconds(0.2);
    EXPECT_FALSE(t.s.lm->ClearPanel->activeSelf());
}

// In a tournament the clear keeps the stopwatch for the rivals still to come, unlocks no level and
// leaves the clear screen to the board's verdict.
TEST(Tournament, TheLevelClearOfATournamentKeepsTheStopwatchRunning) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TournamentScene t({.tournamentMode = mode});
        LevelManager& lm = *t.s.lm;
        lm.canClear = true;
        lm.canFail = false;
        // Set to true so that the clear has something to change: mode 0 must stop the stopwatch
        // and mode 1 must leave it running.
        lm.canStartTimer = true;
        lm.LevelClear();
        EXPECT_EQ(lm.canStartTimer, mode == 1);
        EXPECT_EQ(t.s.prefs("UnlockedLevels", 1), mode == 1 ? 1 : 2);
        // Long enough for the clear panel to appear in mode 0, so its absence in mode 1 is not
        // just a matter of looking too early.
        t.s.seconds(4);
        EXPECT_EQ(lm.ClearPanel->activeInHierarchy(), mode == 0);
    }
}

}  // namespace
}  // namespace rr::game::test
