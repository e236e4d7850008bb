/*
 * Checks the analytics events sent for named operations and what they leave in the preference
 * store. A launch is a fresh runtime and event list over a store owned by the test, so building
 * two launches on one store imitates a restart. Reports go through the free functions, which reach
 * the logger component in the runtime, and the recorded events are then compared by category and
 * id.
 */
#include <gtest/gtest.h>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "game/core/funnel.h"
#include "game/core/game_platform.h"
#include "game/services/version_code.h"
#include "platform/prefs/memory_store.h"

namespace rr::game {
namespace {

using Event = platform::RecordingAnalytics::Event;

// One launch of the game: a runtime with the logger started, over a store that outlives it.
struct Launch {
    explicit Launch(platform::PreferenceStore& store) {
        auto& p = rt.service<GamePlatform>();
        p.setPrefs(&store);
        p.setAnalytics(&analytics);
        rt.createObject("VersionCode").addComponent<VersionCode>();
        // The logger starts in this frame, so a launch is ready for reports as soon as it is
        // constructed.
        host.frame();
    }
    void report(std::string_view op, std::optional<Value> arg = std::nullopt) { reportVersionCode(rt, op, arg); }
    // An empty event stands for none sent, since back() on an empty vector is undefined.
    Event last() const { return analytics.events.empty() ? Event{} : analytics.events.back(); }

    // Declared before the runtime so that it is destroyed after it; the platform holds its
    // address.
    platform::RecordingAnalytics analytics;
    Runtime rt;
    HeadlessHost host{rt};
};

TEST(VersionCode, EachShapeSendsItsEventUnderItsOwnName) {
    struct Case {
        const char* op;
        std::optional<int> arg;
        Event event;
        const char* storedKey;  // the counter or flag it writes, if any
    };
    // Operation, event name and stored key are three separate strings and need not match: MainMenu
    // sends MainMenu_V5 but writes MainScreen. Spelling and capitals, odd ones included, are part
    // of what is compared. Rows with a number put it into the event, as 3 gives count_3, and store
    // nothing that is checked here.
    const Case cases[] = {
        {"InterRequestLoad", {}, {"progression", "Complete:InterRequestLoad_V5:count_1"}, "InterRequestLoad"},
        {"InterLoaded", {}, {"progression", "Complete:interLoaded_V5:count_1"}, "interLoaded"},
        {"InterLoaded_2", {}, {"progression", "Complete:InterLoaded_2_V5:count_1"}, "InterLoaded_2"},
        {"InterFailed", {}, {"progression", "Complete:interFailed_V5:count_1"}, "interFailed"},
        {"Crosspromo2Display", {}, {"progression", "Complete:CrosspromoDisplay_2_V5:count_1"}, "Crosspromo2Display"},
        {"RewardedDisplayed", {}, {"progression", "Complete:RewardedDisplayed_V5:count_1"}, "RewardedDisplayed"},
        {"MainMenu", {}, {"design", "MainMenu_V5"}, "MainScreen"},
        {"LevelScreen", {}, {"design", "Modeclicked_V5"}, "levelScreen"},
        {"Play", {}, {"design", "PlayClicked_V5"}, "GerageScreen"},
        {"ModeScreen", {}, {"design", "Mode_V5"}, "modeScreen"},
        {"Splash", 3, {"progression", "Complete:Splash_V5:count_3"}, nullptr},
        {"ClassicLevelStart", 4, {"progression", "Start:GameStart_V5:Level_4"}, nullptr},
        {"DifficultLevelStart", 2, {"progression", "Start:DiffficultStart_V5:Level_2"}, nullptr},
        {"TournamnentLevelEnd", 1, {"progression", "Complete:TournamentEnd_V5:Level_1"}, nullptr},
        {"Endless", 9, {"progression", "Complete:Endless_V5:Count_9"}, nullptr},
        {"RateUs", {}, {"design", "RateUs_V5"}, nullptr},
    };
    platform::MemoryPreferenceStore store;
    // One launch serves all the rows, so a count of 1 in each counting row also shows that the
    // operations do not share a counter.
    Launch game(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        size_t before = game.analytics.events.size();
        game.report(c.op, c.arg ? std::optional<Value>(*c.arg) : std::nullopt);
        // Exactly one event per report; the assertion also guards the reads of the last event
        // below.
        ASSERT_EQ(game.analytics.events.size(), before + 1);
        EXPECT_EQ(game.last().category, c.event.category);
        EXPECT_EQ(game.last().eventId, c.event.eventId);
        if (c.storedKey) {
            EXPECT_EQ(store.getInt(c.storedKey, 0), 1);
        }
    }
    // Sixteen reports later, the analytics have still been initialised just once.
    EXPECT_EQ(game.analytics.initializations, 1);
}

// Follows one counter through a restart: 1 on version 5, 2 after the change to version 6, then 3
// in the second launch, which is back on version 5. The count is stored and the version is not.
TEST(VersionCode, CountsAndFirstTimeFlagsOutliveARestartAndTheVersionFollowsTheAds) {
    platform::MemoryPreferenceStore store;
    {
        // The scope ends the first launch before the second begins, so the store is all that
        // passes between them.
        Launch first(store);
        first.report("InterRequestLoad");
        EXPECT_EQ(first.last().eventId, "Complete:InterRequestLoad_V5:count_1");
        setVersionCode(first.rt, 6);
        first.report("InterRequestLoad");
        EXPECT_EQ(first.last().eventId, "Complete:InterRequestLoad_V6:count_2");
        first.report("MainMenu");
    }
    Launch second(store);
    second.report("MainMenu");
    second.report("InterRequestLoad");
    ASSERT_EQ(second.analytics.events.size(), 1u) << "MainMenu is sent once per installation";
    EXPECT_EQ(second.last().eventId, "Complete:InterRequestLoad_V5:count_3") << "each launch starts on version 5";
    // The component's own count field holds the number it last sent, which was read from the store
    // and raised from 2 to 3.
    EXPECT_EQ(std::get<int>(*second.rt.readField(*second.rt.find("VersionCode"), "count")), 3);
    setVersionCode(second.rt, 7);
    second.report("Pause");
    EXPECT_EQ(second.last().eventId, "Pause_V7");
}

TEST(VersionCode, ATournamentReportsTheRoundChosenInTheMenu) {
    platform::MemoryPreferenceStore store;
    Launch game(store);
    // A tournament event takes its number from this global and not from the level argument, so the
    // call below with level 2 reports Level_4. Time mode uses the argument and reports Level_2.
    menuTournamentRound = 4;
    reportLevelProgress(game.rt, true, mode::kTournament, 2);
    EXPECT_EQ(game.last().eventId, "Start:TournamentStart_V5:Level_4");
    reportLevelProgress(game.rt, false, mode::kTime, 2);
    EXPECT_EQ(game.last().eventId, "Complete:GameEndTime_V5:Level_2");
    // Mode 0 has no event of its own, so the number of events stays at two.
    reportLevelProgress(game.rt, false, 0, 2);
    EXPECT_EQ(game.analytics.events.size(), 2u);
}

}  // namespace
}  // namespace rr::game
