/*
 * Follows a flip from the bike through the stored counters to the award: coins, a flag, a sound
 * and a banner. The bike does the counting, and the achievement manager decides whether the new
 * total earns the award. Each scene has its own in-memory store, which both sides read and write,
 * so tests set counters there and then report a flip. The scene is run for one frame on
 * construction so that the manager has started before the first flip.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_platform.h"
#include "game/core/sound_manager.h"
#include "game/race/achievement_manager.h"
#include "game/riding/bike_controller.h"
#include "game/scenes/sound_setup.h"
#include "platform/prefs/memory_store.h"

namespace rr::game::test {
namespace {

/// A banner with its two badges, the sound manager, and a bike whose flips are counted into the store.
struct AchievementScene {
    Runtime rt;
    HeadlessHost host{rt};
    platform::MemoryPreferenceStore store;
    AchievementManager* am = nullptr;
    BikeController* bike = nullptr;
    SoundManager* sound = nullptr;

    AchievementScene() {
        // Installed before any object is created, so that whatever reads preferences while
        // starting finds this scene's store.
        GamePlatform::current().setPrefs(&store);
        rt.service<AudioSystem>().setPulled(true);
        rt.batch([&] {
            sound = &build::soundManager(rt);
            bike = &rt.createObject("Bike").addComponent<BikeController>();
            am = &rt.createObject("AchievementManager").addComponent<AchievementManager>();
            GameObject& panel = rt.createObject("ACMPanel");
            GameObject& list = rt.createObject("AchievemntsList", &panel.transform());
            am->AchievemntsList = &list.addComponent<ui::RectTransform>();
            // The banner's place when out of view; it slides from here to 0 and back again.
            am->AchievemntsList->anchoredPosition = {0, -500};
            am->ACMPanel = &panel;
            // The order fixes the roles below: index 0 becomes the front flip badge and index 1
            // the back flip badge.
            for (const char* n : {"FrontFlipACM", "BackFlipACM"})
                am->AllACM.push_back(&rt.createObject(n, &list.transform()));
            am->FrontFlipACM = am->AllACM[0];
            am->BackFlipACM = am->AllACM[1];
        });
        host.frame();
    }
    // A key that was never written reads as 0, so untouched counters and flags need no setup.
    int prefs(const std::string& key) const { return store.getInt(key, 0); }
    Vec2 banner() const { return am->AchievemntsList->anchoredPosition; }
};

struct FlipCase {
    const char* name;
    int kind;          // 1 front, 2 back
    int countBefore;   // lifetime flips of that kind already stored
    int awardedBefore; // the kind's award flag
    // Whether the one flip made by the test should bring the award.
    bool awards;
};

TEST(Achievements, TheFlipThatReachesTenAwardsOnce) {
    const FlipCase cases[] = {
        {"ninth front flip", 1, 8, 0, false},
        {"tenth front flip", 1, 9, 0, true},
        {"ten counted in earlier launches", 1, 10, 0, true},
        {"many more counted earlier", 1, 57, 0, true},
        {"front award already given", 1, 30, 1, false},
        {"ninth back flip", 2, 8, 0, false},
        {"tenth back flip", 2, 9, 0, true},
        {"back award already given", 2, 12, 1, false},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        AchievementScene s;
        const std::string count = c.kind == 1 ? "FFCount" : "BFCount";
        const std::string flag = c.kind == 1 ? "FFCountACM" : "BFCountACM";
        const std::string other = c.kind == 1 ? "BFCountACM" : "FFCountACM";
        // Written after the scene has started, so the counters have to be read at the flip and not
        // kept from startup.
        s.store.setInt(count, c.countBefore);
        s.store.setInt(flag, c.awardedBefore);
        s.store.setInt("Coins", 100);
        s.bike->DidFlip(c.kind);
        EXPECT_EQ(s.prefs(count), c.countBefore + 1);
        // An award adds 500 to the 100 coins already there.
        EXPECT_EQ(s.prefs("Coins"), c.awards ? 600 : 100);
        EXPECT_EQ(s.prefs(flag), c.awards || c.awardedBefore ? 1 : 0);
        EXPECT_EQ(s.prefs(other), 0) << "the other kind is untouched";
        EXPECT_EQ(s.am->ACMPanel->activeSelf(), c.awards);
        EXPECT_EQ(s.sound->timesPlayed(int(SoundEffect::Achievement)), c.awards ? 1 : 0);
        if (c.awards) {
            // Both badges share one panel, so the one for the other kind must be hidden.
            EXPECT_EQ(s.am->FrontFlipACM->activeSelf(), c.kind == 1);
            EXPECT_EQ(s.am->BackFlipACM->activeSelf(), c.kind == 2);
        }
    }
}

TEST(Achievements, AnAwardedAchievementNeverPaysAgain) {
    AchievementScene s;
    s.store.setInt("FFCount", 9);
    s.bike->DidFlip(1);
    ASSERT_EQ(s.prefs("Coins"), 500);
    for (int i = 0; i < 5; ++i) s.bike->DidFlip(1);
    // Counters set back by hand: the flag alone keeps the award paid.
    s.store.setInt("FFCount", 0);
    // Twelve flips from zero pass ten a second time, which would pay again if the counter alone
    // decided.
    for (int i = 0; i < 12; ++i) s.bike->DidFlip(1);
    EXPECT_EQ(s.prefs("FFCount"), 12);
    EXPECT_EQ(s.prefs("Coins"), 500);
    EXPECT_EQ(s.sound->timesPlayed(int(SoundEffect::Achievement)), 1);
}

TEST(Achievements, BannerSlidesInHoldsAndLeaves) {
    AchievementScene s;
    EXPECT_FALSE(s.am->ACMPanel->activeSelf()) << "hidden from the start";
    s.store.setInt("BFCount", 9);
    s.bike->DidFlip(2);
    // The checks fall at 0.1, 0.55, 4.45 and 5.05 s. That fits half a second in, four seconds held
    // and half a second out, which ends at 5 s.
    s.host.seconds(0.1);
    EXPECT_GT(s.banner().y, -500);
    EXPECT_LT(s.banner().y, 0) << "on its way up";
    s.host.seconds(0.45);
    EXPECT_NEAR(s.banner().y, 0, 1e-3) << "in after half a second";
    s.host.seconds(3.9);
    EXPECT_NEAR(s.banner().y, 0, 1e-3) << "held for four seconds";
    EXPECT_TRUE(s.am->ACMPanel->activeSelf());
    s.host.seconds(0.6);
    EXPECT_NEAR(s.banner().y, -500, 1e-3);
    EXPECT_FALSE(s.am->ACMPanel->activeSelf()) << "the panel goes when the banner is out";
}

TEST(Achievements, FlipsCountWithoutAnAchievementManager) {
    AchievementScene s;
    s.rt.destroy(s.am->gameObject());
    // Lets the destruction take effect before the flip. The scene's manager pointer must not be
    // used from here on.
    s.host.frame();
    s.store.setInt("FFCount", 9);
    s.bike->DidFlip(1);
    EXPECT_EQ(s.prefs("FFCount"), 10);
    // Ten is reached and counted, but the flag and the coins are the manager's work and stay at
    // zero.
    EXPECT_EQ(s.prefs("FFCountACM"), 0);
    EXPECT_EQ(s.prefs("Coins"), 0);
}

}  // namespace
}  // namespace rr::game::test
