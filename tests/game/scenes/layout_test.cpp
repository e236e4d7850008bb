// The screens as a player sees them: every text inside its box, no text over another, no control over
// another, and each panel holding what it draws.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/menus/main_manager.h"
#include "game/menus/settings_pages.h"
#include "game/race/checkpoint_manager.h"
#include "game/scenes/game_scenes.h"
#include "gameplay_fixture.h"
#include "layout_check.h"

namespace rr::game {
namespace {

using layout::boxOf;
using layout::layoutFaults;
using layout::listed;
using layout::outsideOf;

GameObject& named(Runtime& rt, const std::string& path) {
    GameObject* go = rt.find(path);
    if (!go) throw std::runtime_error("no object at " + path);
    return *go;
}

/// A ride on the shipped courses, run to where the rider has the road and the start's "GO!" has gone.
struct Ride : test::GameplayRun {
    using GameplayRun::GameplayRun;
    void toRiding() {
        for (int i = 0; i < 600 && lm().phase() != RunPhase::Riding; ++i) frame();
        ASSERT_EQ(lm().phase(), RunPhase::Riding);
        for (int i = 0; i < 70; ++i) frame();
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
        // A flip pops its banner up over the ride, and it puts itself away.
        ride.bike().frontflipCount += 1;
        for (int i = 0; i < 20; ++i) ride.frame();
        GameObject& flip = named(ride.rt, "frontFlip");
        ASSERT_TRUE(flip.activeInHierarchy());
        EXPECT_NEAR(flip.transform().localScale().x, 1, 0.01f);
        // In the air over a checkpoint: both stunt meters and the checkpoint's banner up with it.
        named(ride.rt, "CheckPointImage").setActive(true);
        for (const char* meter : {"AirTime", "WheelieTime"})
            named(ride.rt, fmt::format("Gameplay/Canvas/GameplayPanel/{}", meter))
                .transform()
                .setLocalScale({1, 1, 1});
        EXPECT_EQ(listed(layoutFaults(ride.rt)), "");
        for (int i = 0; i < 60; ++i) ride.frame();
        EXPECT_FALSE(flip.activeInHierarchy());
    }
}

// The failed screen says why the run ended, and its buttons sit in a row inside its panel.
TEST(ScreenLayout, TheFailedScreenSaysWhyInsideItsPanel) {
    struct Case {
        int mode;
        void (*fail)(Ride&);
        const char* reason;
    };
    const Case cases[] = {
        {mode::kClassic,
         [](Ride& r) {
             r.lm().failureCount = 4;
             r.lm().LevelFailed();
             CheckpointManager::instance->FailureTriggered();
         },
         "YOU CRASHED"},
        {mode::kTime, [](Ride& r) { r.lm().timeLeft = 0; }, "TIME IS UP"},
        {mode::kDifficult,
         [](Ride& r) {
             r.lm().failureCount = 4;
             r.lm().ballLost();
         },
         "THE BALL FELL OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Ride ride(c.mode, 2);
        ride.toRiding();
        c.fail(ride);
        for (int i = 0; i < 180; ++i) ride.frame();
        ASSERT_EQ(ride.lm().phase(), RunPhase::Failed);
        ASSERT_TRUE(ride.lm().FailedPanel->activeInHierarchy());
        EXPECT_EQ(named(ride.rt, "FailReason").getComponent<ui::Text>()->text, c.reason);
        EXPECT_EQ(listed(layoutFaults(ride.rt)), "");
        const layout::ScreenBox panel = boxOf(named(ride.rt, "LevelFailPanel"));
        for (const char* b : {"FailedSkipButton", "FailedHomeButton", "FailedRestartButton"})
            EXPECT_TRUE(panel.holds(boxOf(named(ride.rt, b)))) << b;
    }
}

TEST(ScreenLayout, TheClearScreenHoldsItsRowsAndButtons) {
    Ride ride(mode::kClassic, 2);
    ride.toRiding();
    ride.lm().canFail = false;
    ride.lm().canClear = true;
    ride.lm().LevelClear();
    for (int i = 0; i < 900; ++i) ride.frame();
    ASSERT_TRUE(named(ride.rt, "LevelClearPanel").activeInHierarchy());
    EXPECT_EQ(listed(layoutFaults(ride.rt)), "");
    EXPECT_EQ(listed(outsideOf(ride.rt, named(ride.rt, "LevelClearPanel"))), "");
    for (const char* star : {"Star1", "Star2", "Star3"}) {
        GameObject& s = named(ride.rt, star);
        EXPECT_TRUE(s.activeInHierarchy()) << star;
        EXPECT_EQ(s.getComponent<ui::Image>()->sprite, "icon_star");
    }
}

// The first level's first prompt comes up with the riding display, not over the countdown.
TEST(ScreenLayout, ThePausedScreen) {
    Ride ride(mode::kClassic, 2);
    ride.toRiding();
    ride.lm().Pause();
    ride.frame();
    ASSERT_TRUE(named(ride.rt, "PausePanel").activeInHierarchy());
    EXPECT_EQ(listed(layoutFaults(ride.rt)), "");
}

// The screens that come up over a ride: the free bike's offer, the double-reward offer and the notice
// of a course that cannot be played.
TEST(ScreenLayout, TheOffersAndTheCourseNotice) {
    for (const char* panel : {"CarRewardPanel", "Reward2xPanel", "CourseErrorPanel"}) {
        SCOPED_TRACE(panel);
        Ride ride(mode::kClassic, 2);
        ride.toRiding();
        named(ride.rt, fmt::format("Gameplay/Canvas/{}", panel)).setActive(true);
        for (int i = 0; i < 30; ++i) ride.frame();
        EXPECT_EQ(listed(layoutFaults(ride.rt)), "");
    }
}

TEST(ScreenLayout, TheFirstPromptWaitsForItsButton) {
    Ride ride(mode::kClassic, 1);
    ride.frame();
    ASSERT_EQ(ride.lm().phase(), RunPhase::Countdown);
    EXPECT_FALSE(named(ride.rt, "TutorialsPanel").activeInHierarchy());
    ride.toRiding();
    ride.frame();
    EXPECT_TRUE(named(ride.rt, "TutorialsPanel").activeInHierarchy());
    EXPECT_TRUE(named(ride.rt, "Gameplay/Canvas/GameplayPanel/Controls/RightOrientation/RaceButton")
                    .activeInHierarchy());
    EXPECT_TRUE(named(ride.rt, "RaceButtonArrow").activeInHierarchy());
}

/// The menu scene as the game builds it, on an empty store: a new player's first visit.
struct MenuScene {
    Runtime rt;
    HeadlessHost host{rt};
    explicit MenuScene(int screenWidth = 1280, int screenHeight = 720) {
        rt.device().screenWidth = screenWidth;
        rt.device().screenHeight = screenHeight;
        registerGameScenes(rt);
        rt.scenes().loadScene(scene::kMenu);
        host.frame();
        host.seconds(4);  // the entrance
    }
    ~MenuScene() { PlayerPrefs::DeleteAll(); }
    GameObject& camera() { return named(rt, "followPlayer/MainCamera"); }
    layout::ScreenBox bike(int n) {
        return layout::screenBoundsOf(
            rt, named(rt, fmt::format("Showroom/LeftRightMove/BikeBodies/Bike{}", n)), camera());
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(rt.service<ui::UiSystem>().click(&named(rt, path)).ok) << path;
    }
    MainManager& mm() { return *named(rt, "MainManager").getComponent<MainManager>(); }
};

struct Menu : ::testing::Test, MenuScene {};

// On every screen shape: the screen's proportions change how large the bike stands beside the panel.
TEST(MenuLayout, TheMainPanelKeepsClearOfTheBike) {
    for (auto [w, h] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}}) {
        SCOPED_TRACE(fmt::format("{} x {}", w, h));
        MenuScene menu(w, h);
        EXPECT_EQ(listed(layoutFaults(menu.rt)), "");
        GameObject& hint = named(menu.rt, "FirstTimeHint");
        ASSERT_TRUE(hint.activeInHierarchy());
        EXPECT_EQ(boxOf(hint).overlap(menu.bike(1)), 0.f);
    }
}

// On every bike's card the arrows stay off the card and off the bike.
TEST_F(Menu, TheGarageArrowsKeepClearOfTheBikeAndItsCard) {
    tap("PlayButton");
    host.seconds(1.5);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(listed(layoutFaults(rt)), "");
        const layout::ScreenBox card = boxOf(named(rt, fmt::format("BikePanel{}", n)));
        for (const char* arrow :
             {"Canvas/GaragePanel/NextBikeButton/Next", "Canvas/GaragePanel/PreviousBikeButton/Previous"}) {
            const layout::ScreenBox a = boxOf(named(rt, arrow));
            EXPECT_EQ(a.overlap(card), 0.f) << arrow;
            EXPECT_EQ(a.overlap(bike(n)), 0.f) << arrow;
        }
        tap("Canvas/GaragePanel/NextBikeButton/Next");
        host.seconds(2);
    }
}

TEST_F(Menu, LockedModeCardsShowOnlyTheirLockAndTheLevelsLayOut) {
    tap("PlayButton");
    host.seconds(1.5);
    tap("Canvas/GaragePanel/BikePanels/BikePanel1/SelectButton");
    host.seconds(2);
    ASSERT_TRUE(named(rt, "ModesPanel").activeInHierarchy());
    EXPECT_EQ(listed(layoutFaults(rt)), "");
    // And the classic levels behind the open mode.
    tap("Mode1");
    host.seconds(1.5);
    ASSERT_TRUE(named(rt, "CampaignLevels").activeInHierarchy());
    EXPECT_EQ(listed(layoutFaults(rt)), "");
    // A locked level wears a padlock, not only a darker face.
    const ui::Image& lock = *named(rt, "Canvas/LevelsPanel/CampaignLevels/Viewport/Content/Level2/Lock")
                                 .getComponent<ui::Image>();
    EXPECT_TRUE(lock.enabled());
    EXPECT_EQ(lock.sprite, "level_lock");
}

// The level grids read row by row: each level is right of the one before on its row, or starts the
// next row under the first of its page, or starts the next page to the right.
TEST_F(Menu, LevelGridsReadRowByRow) {
    for (auto [grid, levels] :
         {std::pair{"CampaignLevels", 40}, {"TimeLevels", 40}, {"DifficultLevels", 20}}) {
        SCOPED_TRACE(grid);
        auto centre = [&](int n) {
            GameObject& level =
                named(rt, fmt::format("Canvas/LevelsPanel/{}/Viewport/Content/Level{}", grid, n));
            return level.getComponent<ui::RectTransform>()->anchoredPosition;
        };
        Vec2 rowStart = centre(1);
        int rows = 1;
        for (int n = 2; n <= levels; ++n) {
            const Vec2 before = centre(n - 1), at = centre(n);
            if (std::abs(at.y - before.y) < 1) {
                EXPECT_GT(at.x, before.x) << "level " << n;
            } else if (at.y < before.y) {
                EXPECT_NEAR(at.x, rowStart.x, 1) << "level " << n;
                ++rows;
            } else {
                EXPECT_NEAR(at.y, centre(1).y, 1) << "level " << n;
                EXPECT_GT(at.x, before.x) << "level " << n;
                rowStart = at;
            }
        }
        EXPECT_GT(rows, 1);
    }
}

// The windows over the main panel, each as it stands once it has come in.
TEST_F(Menu, TheMenusWindowsLayOut) {
    for (auto [button, panel] : {std::pair{"SettingsButton", "SettingsPanel"},
                                 {"StoreButton", "StorePanel"},
                                 {"ExitButton", "ExitPanel"}}) {
        SCOPED_TRACE(panel);
        tap(fmt::format("{}", button));
        host.seconds(1.5);
        ASSERT_TRUE(named(rt, panel).activeInHierarchy());
        EXPECT_EQ(listed(layoutFaults(rt)), "");
        named(rt, panel).setActive(false);
        host.frame();
    }
}

// Every menu screen whole on the screens players have: the layout is made for 16:9, and a squarer
// screen must not cut off its outer buttons.
TEST(MenuLayout, EveryScreenFitsEveryScreenShape) {
    struct Screen {
        const char* name;
        void (*open)(MenuScene&);
    };
    static constexpr auto toModes = [](MenuScene& m) {
        m.tap("PlayButton");
        m.host.seconds(1.5);
        m.tap("Canvas/GaragePanel/BikePanels/BikePanel1/SelectButton");
        m.host.seconds(2);
    };
    static constexpr auto settingsPage = [](MenuScene& m, int page) {
        m.tap("SettingsButton");
        m.host.seconds(1.5);
        named(m.rt, "SettingsPanel").getComponent<SettingsPages>()->ShowPage(page);
        m.host.frame();
    };
    const Screen screens[] = {
        {"main", [](MenuScene&) {}},
        {"garage",
         [](MenuScene& m) {
             m.tap("PlayButton");
             m.host.seconds(1.5);
         }},
        {"modes", [](MenuScene& m) { toModes(m); }},
        {"levels",
         [](MenuScene& m) {
             toModes(m);
             m.tap("Mode1");
             m.host.seconds(1.5);
         }},
        {"sound settings", [](MenuScene& m) { settingsPage(m, 0); }},
        {"control settings", [](MenuScene& m) { settingsPage(m, 1); }},
        {"display settings", [](MenuScene& m) { settingsPage(m, 2); }},
        {"accessibility settings", [](MenuScene& m) { settingsPage(m, 3); }},
        {"store",
         [](MenuScene& m) {
             m.tap("StoreButton");
             m.host.seconds(1.5);
         }},
        {"store popup",
         [](MenuScene& m) {
             m.tap("StoreButton");
             m.host.seconds(1.5);
             m.mm()._Get500Coins();
             m.host.seconds(1);
         }},
        {"exit",
         [](MenuScene& m) {
             m.tap("ExitButton");
             m.host.seconds(1.5);
         }},
        {"wheel",
         [](MenuScene& m) {
             m.mm().CheckDailySpin();
             m.host.seconds(1.5);
         }},
        {"calendar",
         [](MenuScene& m) {
             m.mm().CheckDailyReward();
             m.host.seconds(1.5);
         }},
    };
    for (auto [w, h] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}})
        for (const Screen& screen : screens) {
            SCOPED_TRACE(fmt::format("{} at {} x {}", screen.name, w, h));
            MenuScene menu(w, h);
            screen.open(menu);
            EXPECT_EQ(listed(layoutFaults(menu.rt)), "");
            // A squarer screen draws the canvas smaller; its smallest print must still read.
            for (const ui::DrawCmd& c : menu.rt.service<ui::UiSystem>().drawList())
                if (c.kind == ui::DrawKind::Text && c.layer == ui::DrawLayer::Game && !c.text.empty()) {
                    EXPECT_GE(c.fontSize, 12.f) << c.text;
                }
        }
}

}  // namespace
}  // namespace rr::game
