/*
 * Launches the game on a scratch data directory with consent switched on, answers or breaks the
 * simulated consent form, and checks what follows. Each test builds a Launch, starts it, then
 * reads three traces: the log line saying the ads start, the stored play count, and whether time
 * and sound are stopped. Any simulated failure has to be set between building the Launch and
 * starting it.
 */
#include <gtest/gtest.h>

#include "app/session.h"
#include "engine/audio/audio_system.h"
#include "game/core/pref_keys.h"
#include "../platform/scratch_dir.h"

namespace rr::app {
namespace {

constexpr std::string_view kAdsStart = "GDPR: the ads' initialisation starts";

// A launch of the game with the consent SDK in a data directory that outlives it.
struct Launch {
    // The session is built here but nothing is loaded until start(), which leaves a gap for a test
    // to change the simulated consent.
    explicit Launch(const std::filesystem::path& dir) : game(options(dir)) {}
    static SessionOptions options(const std::filesystem::path& dir) {
        SessionOptions o;
        o.dataDir = dir;
        o.consent = true;
        return o;
    }
    void start() {
        game.load(0);
        game.frames(2);
    }
    /// The index of the first log line containing `text`, or -1.
    int lineOf(std::string_view text) {
        const auto& entries = game.runtime().log().entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text.find(text) != std::string::npos) return int(i);
        return -1;
    }
    int plays() { return game.prefs().getInt(game::keys::kPlayCount, 0); }
    // Both halves must hold, so a game with its clock stopped but its sound still running does not
    // count as frozen.
    bool frozen() {
        return game.runtime().time().timeScale == 0 && game.runtime().service<AudioSystem>().paused();
    }
    GameSession game;
};

TEST(ConsentFlow, RequiredAsksOnceAndAConsentObtainedIsNotAskedAgain) {
    test::ScratchDir dir;
    {
        // The inner scope ends the first session before the second opens the same directory, so
        // the second can know of the consent only from what was stored there.
        Launch first(dir.path());
        first.start();
        EXPECT_TRUE(first.game.consent().formShowing());
        EXPECT_TRUE(first.frozen());
        EXPECT_EQ(first.lineOf(kAdsStart), -1);
        ASSERT_TRUE(first.game.consent().choose(true));
        first.game.frames(2);
        EXPECT_FALSE(first.frozen());
        EXPECT_GE(first.lineOf(kAdsStart), 0);
        first.game.seconds(4.5);
        EXPECT_EQ(first.plays(), 2) << "the manager's own start and the consent flow's";
    }
    Launch second(dir.path());
    second.start();
    EXPECT_FALSE(second.game.consent().formShowing());
    EXPECT_EQ(second.game.consent().consentStatus(), platform::ConsentStatus::Obtained);
    EXPECT_GE(second.lineOf(kAdsStart), 0) << "a form that is not required is not shown; the ads start at once";
}

TEST(ConsentFlow, ADismissalWithoutConsentStartsNothingMore) {
    test::ScratchDir dir;
    Launch game(dir.path());
    game.start();
    ASSERT_TRUE(game.game.consent().choose(false));
    game.game.frames(2);
    EXPECT_FALSE(game.frozen());
    EXPECT_EQ(game.lineOf(kAdsStart), -1);
    // The same wait as after a consent, so a second start would have had time to be counted; the
    // count stays at 1 instead of reaching 2.
    game.game.seconds(4.5);
    EXPECT_EQ(game.plays(), 1) << "only the manager's own start";
}

TEST(ConsentFlow, EveryOtherAnswerStartsTheAdsAtOnceAndEveryErrorToo) {
    struct Case {
        const char* name;
        void (*setUp)(platform::SimulatedConsent&);
        const char* error;  // the error logged, or null
        bool errorFirst;    // a failed form load is logged before the ads start; a failed update after
    };
    const Case cases[] = {
        {"not required", [](platform::SimulatedConsent& c) { c.forceStatus(platform::ConsentStatus::NotRequired); },
         nullptr, false},
        {"update error", [](platform::SimulatedConsent& c) { c.failNextUpdate(); }, "could not be updated", false},
        {"form error", [](platform::SimulatedConsent& c) { c.failNextFormLoad(); }, "could not be loaded", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        Launch game(dir.path());
        // Must come before start(), since the forced status or failure has to be in place when the
        // load asks for consent.
        c.setUp(game.game.consent());
        game.start();
        EXPECT_FALSE(game.game.consent().formShowing());
        EXPECT_FALSE(game.frozen());
        int started = game.lineOf(kAdsStart);
        EXPECT_GE(started, 0);
        if (c.error) {
            EXPECT_GE(game.lineOf(c.error), 0);
            // With the form error the message's index is below that of the ads line, so the
            // comparison is true; with the update error it is above, so false. The check before it
            // rules out a missing message, whose -1 would pass as first.
            EXPECT_EQ(game.lineOf(c.error) < started, c.errorFirst);
        }
        game.game.seconds(4.5);
        EXPECT_EQ(game.plays(), 2);
    }
}

}  // namespace
}  // namespace rr::app
